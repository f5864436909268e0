#pragma once
// The identification page (tsIndent): the IdentBlock's crane passport, recorder and
// installer data in edits, the read and write of block 6 through the session's store,
// the rules on the quality-control and installation dates, and Ctrl+Alt+N, which
// empties the installation record.
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

#include "settings/blockpage.h"

class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace luva {

class Session;
class SettingsWindow;

// The service life typed with a point or a comma; nullopt when it is no number.
std::optional<float> parseServiceLife(const QString& text);

class IdentPage : public BlockPage {
    Q_OBJECT
public:
    IdentPage(SettingsWindow& window, Session& session, QWidget* sheet);

    // sBitBtn2: read block 6, show it, make the page active.
    void onPageButtonClicked();
    // sBitBtn3: pack the edits and write block 6.
    void onWriteClicked();
    // Ctrl+Alt+N as the build has it.
    void onResetShortcut();

    QLineEdit* edit(const QString& objectName) const { return edits_.value(objectName); }
    QDateEdit* installationDate() const { return setupDate_; }
    QDateEdit* qualityCheckDate() const { return otkDate_; }
    QGroupBox* installerGroup() const { return installerGroup_; }
    QPushButton* writeButton() const { return writeButton_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build(QWidget* sheet);
    QLineEdit* addEdit(QWidget* parent, const char* name, int maxLength);
    QDateEdit* addDate(QWidget* parent, const char* name);
    void bindFields();
    void showIdentification();
    // Packs the edits into the cached block; the message of the first check that
    // fails, or empty.
    QString packIdentification();
    void onQualityDateChanged(const QDate& date);
    void onInstallationDateChanged(const QDate& date);
    void onInstallerChanged();
    void setDateQuietly(QDateEdit* edit, const QDate& date);
    QDate dateOf(QDateEdit* edit) const; // null when blank
    bool installerFilled() const;
    void updateWriteButton();

    const IdentPageRules& rules_;
    QHash<QString, QLineEdit*> edits_;
    QDateEdit* setupDate_ = nullptr;   // eRegSetup
    QDateEdit* otkDate_ = nullptr;     // eOTK_Setup
    QGroupBox* installerGroup_ = nullptr; // sGroupBox5
    QPushButton* writeButton_ = nullptr;  // sBitBtn3
    QDate setupShown_;
    QDate otkShown_;
    bool filling_ = false;
    QStringList otkTechnicians_;
    const void* lastKey_ = nullptr;
    quint64 lastKeyTime_ = 0;
};

} // namespace luva
