/*
 * Drives the main window's connect button and the link's lifetime without touching widgets. A
 * click on a link shown as up disconnects. Otherwise the click connects, optionally queries the
 * device info, offers to take a device out of service mode, then logs in with the technician's
 * name and access code. Traffic on the link resets the idle count that onKeepAliveTick uses to
 * decide when a keep-alive goes out. A closed socket reaches onLinkLost, which waits while
 * connecting_ is set and otherwise goes through onLinkDown to disconnectPath. The disconnecting_
 * flag keeps disconnectPath from running again inside itself.
 */
#include "shell/connection.h"

#include <QDir>
#include <QScopedValueRollback>

#include "link/exchanges.h"
#include "platform/guard.h"
#include "shell/session.h"
#include "platform/trim.h"
#include "platform/ui.h"

namespace luva {

ConnectionController::ConnectionController(Session& session, ConnectionView& view, QObject* parent)
    : QObject(parent), session_(session), view_(view)
{
    DeviceLink& link = session_.link;
    // Every send and every receive resets idleTicks_, so the spaced keep-alive goes out only after
    // enough quiet ticks.
    connect(&link, &DeviceLink::sent, this, [this](qint64) { onTraffic(); });
    connect(&link, &DeviceLink::received, this, [this](qint64) { onTraffic(); });
    connect(&link, &DeviceLink::socketClosed, this, guard([this] { onLinkLost(); }));
    connect(&link, &DeviceLink::serviceModeLeftOpen, this,
            guard([] { ui().showMessage(serviceModeLeftOpenText()); }));
}

const Profile& ConnectionController::profile() const { return session_.profile; }

void ConnectionController::setDeployment(Deployment deployment)
{
    deployment_ = std::move(deployment);
    // accessPreset_ is worked out here only, from the technician's name the session holds at this
    // moment.
    accessPreset_ = deployment_.hasAccessCode()
        && deployment_.presetsAccess(trimBlanks(session_.technicianName));
}

void ConnectionController::onConnectClicked()
{
    const Profile& p = profile();
    // Runs on every click, whether the click connects or disconnects.
    if (p.clearsSetupDateOnConnect)
        session_.clearSetupDate = false;
    // While the button shows the disconnect caption the click disconnects. Profiles with
    // ignoresDisconnectErrors swallow any exception that disconnecting throws.
    if (view_.linkShownUp()) {
        if (p.ignoresDisconnectErrors) {
            try {
                disconnectPath();
            } catch (...) {
            }
        } else {
            disconnectPath();
        }
        return;
    }

    // With wardenBeforeConnect, "warden" goes out now and "ZuDuConnect" after the path. Otherwise
    // "ZuDuConnect" goes out now and logIn announces "warden".
    session_.announce(p.wardenBeforeConnect ? QStringLiteral("warden") : QStringLiteral("ZuDuConnect"));
    // Shows the host and port that failed. Some profiles also drop the link and bring the view
    // down.
    auto failed = [&] {
        ui().showMessage(QStringLiteral("Невозможно подключиться к ") + view_.hostText()
                         + QStringLiteral(" на порт ") + view_.portText());
        if (p.disconnectsAfterFailedConnect) {
            session_.link.disconnect();
            onLinkDown();
        }
    };
    {
        // connecting_ is restored on every way out of this block, including returns and
        // exceptions. Until then a lost link only resets the status.
        const QScopedValueRollback<bool> connecting(connecting_, true);
        try {
            session_.link.connectTo(trimBlanks(view_.hostText()), view_.port());
            if (p.hasDeviceInfo) {
                queryDeviceInfo();
                // The device info query can end with the link closed.
                if (!session_.link.isOpen()) {
                    // The device closed the link instead of answering: no login on it.
                    resetLinkStatus();
                    failed();
                    return;
                }
            }
            // Runs before logIn, so the service leave is the first thing sent after the query.
            offerServiceLeave();
            if (!session_.link.isOpen()) {
                // Lost during the leave, which said so: no login on it.
                resetLinkStatus();
                return;
            }
            logIn();
        } catch (const std::exception&) {
            failed();
            return;
        }
    }
    if (p.wardenBeforeConnect)
        session_.announce(QStringLiteral("ZuDuConnect"));
    // Lost while the login's boxes were open.
    if (!session_.link.isOpen())
        onLinkLost();
}

void ConnectionController::disconnectPath()
{
    // Closing the windows or the link can emit socketClosed and lead back here. This check stops
    // that re-entry.
    if (disconnecting_)
        return;
    const QScopedValueRollback<bool> disconnecting(disconnecting_, true);

    // Access is revoked first, so the keep-alive tick stops sending.
    session_.accessGranted = false;
    view_.closeLinkWindows();
    session_.link.disconnect();
    onLinkDown();
    view_.showLinkDown();
}

void ConnectionController::queryDeviceInfo()
{
    view_.showConnected(); // no version of an earlier device stays on show
    try {
        const DeviceInfo info = deviceInfoQuery(session_.link);
        // The raw reply overwrites the front of the session's reply buffer before the CRC is
        // checked, so even a bad reply is left there.
        session_.replyBuffer.replace(0, info.raw.size(), info.raw);
        // On a CRC mismatch the status stays "connected" with no firmware version shown.
        if (!info.crcOk())
            return;
        view_.showFirmware(info.versionText());
    } catch (const LinkError&) {
        ui().beep();
    }
}

// A device an earlier connection lost in service mode: the technician decides whether
// it leaves now, before anything else goes out.
void ConnectionController::offerServiceLeave()
{
    DeviceLink& link = session_.link;
    // Only when the link remembers this host and port as left in service mode.
    if (!link.leftInServiceMode(link.host(), link.port()))
        return;
    // A No leaves the device as it is, and the connect path goes on.
    if (!ui().askYesNo(QStringLiteral("Внимание!"), serviceLeaveQuestion()))
        return;
    try {
        serviceLeave(link);
    } catch (const LinkError& error) {
        // After a failure the connect path still checks whether the link is open before logging
        // in.
        ui().showMessage(serviceLeaveFailedText() + error.text());
        return;
    }
    ui().showMessage(serviceLeftText());
}

QString ConnectionController::serviceModeLeftOpenText()
{
    return QStringLiteral("Связь с прибором прервалась, и выйти из служебного режима не удалось: "
                          "прибор мог остаться в служебном режиме. При следующем подключении к "
                          "нему программа предложит вывести его из служебного режима.");
}

QString ConnectionController::serviceLeaveQuestion()
{
    return QStringLiteral("При прошлом подключении связь с прибором прервалась, и прибор мог "
                          "остаться в служебном режиме. Вывести прибор из служебного режима?");
}

QString ConnectionController::serviceLeftText()
{
    return QStringLiteral("Прибор выведен из служебного режима.");
}

QString ConnectionController::serviceLeaveFailedText()
{
    return QStringLiteral("Прибор не ответил на выход из служебного режима: ");
}

void ConnectionController::logIn()
{
    view_.showLinkUp();
    // The name is taken only when the query is accepted. If it is still empty, the login stops
    // without access.
    if (session_.technicianName.isEmpty()) {
        QString name = session_.technicianName;
        if (ui().inputQuery(QStringLiteral("Введите ФИО наладчика"), QString(), name))
            session_.technicianName = name;
        if (session_.technicianName.isEmpty())
            return;
    }
    view_.showTechnician(session_.technicianName);

    // Without a usable hash, the refusal from the file (or a default text) is shown with
    // instructions and the program folder.
    if (!deployment_.hasAccessCode()) {
        // Nothing can be accepted: say why instead of asking for a code.
        const QString why = deployment_.refusal().isEmpty()
            ? QStringLiteral("Код доступа не задан, вход невозможен.")
            : deployment_.refusal() + QLatin1Char('.');
        ui().showMessage(
            why
            + QStringLiteral("\nКод доступа задаётся при установке программы: инструмент "
                             "luva-access-code записывает его в файл deployment.ini в папке "
                             "программы, например:\n"
                             "printf '%s\\n' 'КОД' | build/bin/luva-access-code <папка программы>\n"
                             "Папка программы: ")
            + QDir::toNativeSeparators(QDir(session_.exeDir).absolutePath()));
        return;
    }
    // Either a preset surname or the remembered code matching the stored hash. Because accessCode_
    // persists, a code entered once is tried silently on later connects.
    auto accepted = [this] { return accessPreset_ || deployment_.acceptsCode(accessCode_); };
    bool ok = accepted();
    if (!ok) {
        QString code = accessCode_;
        if (ui().inputQuery(QStringLiteral("Введите код доступа"), QString(), code, true))
            accessCode_ = code;
        // An emptied or cancelled code ends the login without a message.
        if (accessCode_.isEmpty())
            return;
        ok = accepted();
    }
    if (!ok) {
        ui().showMessage(QStringLiteral("Введите правильный код доступа!"));
        return;
    }
    if (profile().loginSetsCaption)
        view_.showLoginCaption();
    if (!profile().wardenBeforeConnect)
        session_.announce(QStringLiteral("warden"));
    // Access is granted only after the caption and the announcement.
    session_.accessGranted = true;
    view_.showLoggedIn();
}

void ConnectionController::resetLinkStatus()
{
    if (profile().resetsStatusOnDisconnect)
        view_.showNotConnected();
}

void ConnectionController::onLinkLost()
{
    resetLinkStatus();
    // Only the status is reset here. The connect path checks isOpen itself.
    if (connecting_)
        return; // the connect path looks at the link when it is done
    onLinkDown();
}

void ConnectionController::onLinkDown()
{
    // Runs only while the button still shows the link up. After showLinkDown, further calls do
    // nothing.
    if (view_.linkShownUp())
        disconnectPath();
}

void ConnectionController::onKeepAliveTick()
{
    const Profile& p = profile();
    // No keep-alive goes out before the login or while the panel is locked.
    if (!session_.accessGranted || !view_.panelEnabled())
        return;
    // EveryTick sends on each tick that finds the link free, without reading a reply.
    if (p.keepAliveStyle == KeepAliveStyle::EveryTick) {
        // Errors here reach the default error box.
        if (!session_.link.busy())
            keepAlive(session_.link, false);
        return;
    }
    // The count stops at keepAliveIdleTicks. With 3, quiet ticks make it 1 and 2, and the third
    // sends and resets it to 0. A busy link keeps it at 3, so the next tick retries.
    if (idleTicks_ < p.keepAliveIdleTicks)
        ++idleTicks_;
    if (idleTicks_ < p.keepAliveIdleTicks || session_.link.busy())
        return; // another exchange runs inside a wait: try at the next tick
    idleTicks_ = 0;
    try {
        keepAlive(session_.link, p.keepAliveReadsReply);
    } catch (const std::exception&) {
        // While the link is shown up, this click acts as a disconnect.
        if (view_.linkShownUp())
            onConnectClicked();
        session_.accessGranted = false;
    }
}

} // namespace luva
