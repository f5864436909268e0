#pragma once
// The last-operations journal on the sheet tsNone: four read-only edits, each the
// stamp and the technician of one operation the device recorded.
#include <QByteArray>
#include <QObject>
#include <QString>

class QLineEdit;
class QWidget;

namespace luva {

class JournalPage : public QObject {
    Q_OBJECT
public:
    // Builds the page's group on the sheet.
    explicit JournalPage(QWidget* sheet);

    // Fills the edits from the 528 bytes of the journal block.
    void show(const QByteArray& block);
    void clear();
    // eChangeRTC, eChangePassport, eProgramChange, eNormChange
    QLineEdit* edit(const QString& objectName) const;

private:
    QWidget* sheet_;
};

} // namespace luva
