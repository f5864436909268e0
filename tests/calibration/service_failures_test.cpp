// What goes wrong in service mode: a failed entry, a mode byte the build has no block
// for, a close or a lost link inside the cycle's waits, a relay click inside the table
// write, a run of failed ticks.
#include <QTest>

#include "service_fixture.h"

namespace luva::test {
namespace {

class ServiceFailures : public ServiceTest {
protected:
    // Entered in mode 1 with sensor 2 of 10 t present, zero 1000 and full scale 21000.
    void calibrating(Build build = Build::Zudu4)
    {
        open(build);
        QByteArray table = sim->block(0);
        putU16(table, 2, 1000);
        putU16(table, 10, 21000);
        sim->setBlock(0, table);
        setModeBlock(1, {0.0f, 10.0f, 0.0f, 0.0f});
        sim->setStatus(statusRecord(0, {0, 1000, 0, 0}));
        window->enterServiceMode();
        ASSERT_FALSE(window->entryFailed());
        window->show();
        ASSERT_TRUE(waitUntil([&] { return edit("eNominal")->text() == QStringLiteral("21000"); }));
    }
    // Requests after the one at `from` (an index into requests()).
    int requestsNow() const { return int(sim->requests().size()); }
    // No request arrives within ms.
    bool quietFor(int ms)
    {
        const int before = requestsNow();
        delay(ms);
        return requestsNow() == before;
    }
    int indexOf(const QByteArray& bytes, int from = 0) const
    {
        const auto r = sim->requests();
        for (int i = from; i < int(r.size()); ++i)
            if (r[std::size_t(i)].bytes == bytes)
                return i;
        return -1;
    }
    static QByteArray tableWriteHeader() { return QByteArray::fromHex("0B020000013102790D0A"); }
};

TEST_F(ServiceFailures, FailedEntryLeavesServiceModeAndSaysSo)
{
    // The status goes unanswered: after the ServiceControl in one order, before it in
    // the other.
    for (Build build : {Build::Zudu4, Build::Zudu2w, Build::Zudu5}) {
        SCOPED_TRACE(profileFor(build).id.toStdString());
        open(build);
        setModeBlock(1, {5.0f, 0.0f, 0.0f, 0.0f});
        sim->setStatus(statusRecord(0, {1000, 0, 0, 0}));
        sim->addFault(sim::Match{0x03}, sim::Fault{sim::FaultKind::NoReply});
        sim->clearRecord();
        ui.expectMessage(CalibrationWindow::entryFailedText());
        window->enterServiceMode();
        EXPECT_EQ(ui.pending(), 0);
        EXPECT_TRUE(window->entryFailed());
        EXPECT_FALSE(window->cycleTimer()->isActive());
        ASSERT_FALSE(frames().empty());
        EXPECT_EQ(frames().back(), kServiceLeave);
        EXPECT_FALSE(sim->serviceMode());
        EXPECT_TRUE(quietFor(100));
    }
}

TEST_F(ServiceFailures, ModeByteWithoutABlockIsAFailedEntry)
{
    struct Case {
        Build build;
        int modeByte;
    } cases[] = {{Build::Zudu4, 4}, {Build::Zudu4, 0xFF}, {Build::Zudu2w, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << profileFor(c.build).id.toStdString() << " mode " << c.modeByte);
        open(c.build);
        sim->setStatus(statusRecord(c.modeByte, {1000, 0, 0, 0}));
        sim->clearRecord();
        ui.expectMessage(CalibrationWindow::entryFailedText());
        window->enterServiceMode();
        EXPECT_TRUE(window->entryFailed());
        EXPECT_EQ(sim->requestCount(0x01), 0) << "a block was read";
        EXPECT_EQ(frames().back(), kServiceLeave);
        EXPECT_FALSE(sim->serviceMode());
    }
}

TEST_F(ServiceFailures, CloseDuringTheCapturesWaitSendsNothingAfterTheLeave)
{
    calibrating();
    bool armed = false;
    onLongWait = [&](int) {
        if (armed)
            window->close();
    };
    armed = true;
    const int from = requestsNow();
    QTest::mouseClick(button("bNol"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !window->isVisible(); }));
    const int capture = indexOf(QByteArray::fromHex("0B0500000101003D0D0A"), from);
    ASSERT_GE(capture, 0);
    EXPECT_EQ(indexOf(kServiceLeave, from), capture + 1);
    EXPECT_TRUE(quietFor(150));
    EXPECT_EQ(requestsNow(), capture + 2);
    EXPECT_FALSE(window->cycleTimer()->isActive());
    EXPECT_FALSE(sim->serviceMode());
}

TEST_F(ServiceFailures, CloseInsideTheTableWriteLeavesAfterItsAcknowledgement)
{
    calibrating();
    bool armed = false;
    QObject::connect(&session->link, &DeviceLink::sent, window.get(), [&](qint64 n) {
        if (armed && n > 100) { // the table's packet is out, its acknowledgement not yet in
            armed = false;
            window->close();
        }
    });
    spin("eFakt")->setValue(8.0);
    const int from = requestsNow();
    armed = true;
    QTest::mouseClick(button("bPeres4et"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !window->isVisible(); }));
    ASSERT_TRUE(waitUntil([&] { return indexOf(kServiceLeave, from) >= 0; }));
    const int write = indexOf(tableWriteHeader(), from);
    ASSERT_GE(write, 0);
    EXPECT_EQ(sim->requests()[std::size_t(write)].packet.size(), 563);
    EXPECT_EQ(indexOf(kServiceLeave, from), write + 1);
    EXPECT_EQ(u16At(sim->block(0), 10), 26000);
    EXPECT_TRUE(quietFor(150));
    EXPECT_EQ(requestsNow(), write + 2);
    EXPECT_FALSE(sim->serviceMode());
}

TEST_F(ServiceFailures, RelayClickInsideTheTableWriteGoesOutAfterIt)
{
    calibrating();
    bool armed = false;
    QObject::connect(&session->link, &DeviceLink::sent, window.get(), [&](qint64 n) {
        if (armed && n > 100) { // the table's packet is out, its acknowledgement not yet in
            armed = false;
            ASSERT_TRUE(session->link.busy());
            relayBox(2)->click(); // an exchange now would cut into the write's reply
        }
    });
    spin("eFakt")->setValue(8.0);
    const int from = requestsNow();
    armed = true;
    QTest::mouseClick(button("bPeres4et"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return u16At(sim->block(0), 10) == 26000; }));
    const int write = indexOf(tableWriteHeader(), from);
    ASSERT_GE(write, 0);
    ASSERT_TRUE(waitUntil([&] { return requestsNow() >= write + 3; }));
    window->cycleTimer()->stop();
    const auto requests = sim->requests();
    EXPECT_TRUE(requests[std::size_t(write)].crcOk);
    EXPECT_EQ(requests[std::size_t(write)].packet.size(), 563);
    // The relay exchange right after the write's acknowledgement, then the tick's own.
    const QByteArray relays2 = QByteArray::fromHex("0B050000010002" "AB" "0D0A");
    EXPECT_EQ(requests[std::size_t(write + 1)].bytes, relays2);
    EXPECT_EQ(requests[std::size_t(write + 2)].bytes, relays2);
    window->close();
}

TEST_F(ServiceFailures, UnansweredRelayExchangePerBuild)
{
    // luva-zudu-2w shows it as the caption and clears it after a good exchange; the
    // others leave it to the error box.
    for (Build build : {Build::Zudu4, Build::Zudu2w}) {
        SCOPED_TRACE(profileFor(build).id.toStdString());
        calibrating(build);
        window->cycleTimer()->stop();
        session->link.setReadTimeout(50);
        sim->addFault(sim::Match{0x05, 0}, sim::Fault{sim::FaultKind::NoReply});
        const bool caption = build == Build::Zudu2w;
        if (!caption)
            ui.expectError();
        QTest::mouseClick(relayBox(4), Qt::LeftButton);
        EXPECT_EQ(ui.pending(), 0);
        if (caption) {
            EXPECT_EQ(window->windowTitle(), QStringLiteral("Нет ответа!"));
            QTest::mouseClick(relayBox(4), Qt::LeftButton);
            EXPECT_EQ(window->windowTitle(), QStringLiteral(" ")); // empty, without the program's name
        }
        window->close();
    }
}

TEST_F(ServiceFailures, LostLinkDuringAWaitEndsTheCycle)
{
    calibrating();
    bool armed = false;
    onLongWait = [&](int) {
        if (armed) {
            armed = false;
            session->link.disconnect();
        }
    };
    ui.expectMessage(CalibrationWindow::exchangeFailedText());
    armed = true;
    const int from = requestsNow();
    QTest::mouseClick(button("bNominal"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return ui.pending() == 0; }));
    const int capture = indexOf(QByteArray::fromHex("0B050000010200100D0A"), from);
    ASSERT_GE(capture, 0);
    EXPECT_TRUE(quietFor(150));
    EXPECT_EQ(requestsNow(), capture + 1);
    EXPECT_FALSE(window->cycleTimer()->isActive());
    window->close(); // its leave cannot go out; the error is swallowed
}

TEST_F(ServiceFailures, TenFailedTicksStopTheCycleNineDoNot)
{
    calibrating();
    session->link.setReadTimeout(40);
    sim->addFault(sim::Match{0x03}, sim::Fault{sim::FaultKind::NoReply}, 9);
    ASSERT_TRUE(waitUntil([&] { return sim->pendingFaults() == 0; }, 5000));
    ASSERT_TRUE(waitUntil([&] { return window->state().exchangeErrors == 0; }, 5000));
    // No message came: the scripted boxes expected none.
    EXPECT_TRUE(window->cycleTimer()->isActive() || session->link.busy());

    ui.expectMessage(CalibrationWindow::exchangeFailedText());
    sim->addFault(sim::Match{0x03}, sim::Fault{sim::FaultKind::NoReply}, 12);
    ASSERT_TRUE(waitUntil([&] { return ui.pending() == 0; }, 8000));
    EXPECT_EQ(window->state().exchangeErrors, CalibrationWindow::kErrorLimit);
    EXPECT_FALSE(window->cycleTimer()->isActive());
    EXPECT_TRUE(quietFor(150));
    sim->clearFaults();
    window->close();
    EXPECT_FALSE(sim->serviceMode());
}

} // namespace
} // namespace luva::test
