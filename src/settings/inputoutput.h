#pragma once
// The input and output assignment sheet (tsInputOut of the global settings page): a
// function for each of the sixteen inputs, a relay output for each of the fifteen
// output functions, and the external input block's box, bound to bytes 0 to 30 and bit
// 2 of byte 35 of the session's held OptionsBlock. It fills itself after each good read
// of the block and stores its lists into it on its apply; the block's write is the page's.
#include <QComboBox>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

#include "profile/profile.h"
#include "settings/blockpage.h"

class QCheckBox;
class QPushButton;
class QWidget;

namespace luva {

class Session;
class SettingsWindow;

inline constexpr int kInputCount = 16;
inline constexpr int kOutputCount = 15;

// What the sheet looks like and offers in one build.
struct InputOutputLayout {
    QStringList inputItems;  // the input list; the code stored is the item index
    int outputItems;         // "Out 1" .. "Out n"
    std::array<bool, 8> mainInputRowShown;          // rows In1..In8
    std::array<bool, kOutputCount> outputRowShown;  // rows out1..out15
    bool externalBlockBoxShown;                     // chbBVS
    std::array<int, kInputCount> inputDefaults;     // item per input
    std::array<int, kOutputCount> outputDefaults;   // item per output, -1: none
    QString applyCaption;
};
// nullptr for AssignmentSheet::None.
const InputOutputLayout* inputOutputLayout(AssignmentSheet sheet);

// A drop-down list of the sheet: no typed text, the wheel only while focused, Delete
// and Backspace and the opening of the list handed to the sheet.
class AssignmentList : public QComboBox {
    Q_OBJECT
public:
    explicit AssignmentList(QWidget* parent = nullptr);

    std::function<void()> onOpening;                  // before the list opens
    std::function<void(bool shift)> onDeleteKey;      // Delete or Backspace

    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};

class InputOutputSheet : public BlockPage {
    Q_OBJECT
public:
    InputOutputSheet(SettingsWindow& window, Session& session, QWidget* sheet);

    const InputOutputLayout& layout() const { return layout_; }
    AssignmentList* input(int k) const { return inputs_[std::size_t(k - 1)]; }   // 1..16
    AssignmentList* output(int k) const { return outputs_[std::size_t(k - 1)]; } // 1..15
    QCheckBox* externalBlockBox() const { return externalBlock_; }
    QPushButton* applyButton() const { return apply_; }
    QWidget* content() const { return content_; }

    // The held block into the lists (after a good read).
    void fillFromBlock();
    // sBitBtn13: the lists into bytes 0..30 and bit 2 of byte 35 of the held block.
    void onApplyClicked();

private:
    void build(QWidget* sheet);
    QWidget* buildInputs(QWidget* parent);
    QWidget* buildOutputs(QWidget* parent);
    AssignmentList* makeList(const QString& objectName, const QStringList& items);
    void bindLists();

    void onInputPicked(int k);
    void onOutputPicked(int k);
    void onInputOpening(int k);
    void onOutputOpening(int k);
    void onInputDelete(int k, bool shift);
    void onOutputDelete(int k, bool shift);
    void onExternalBlockClicked(bool ticked);
    void setInputDefaults();
    void setOutputDefaults();
    void showExternalRows(bool shown);
    void followStore();

    const InputOutputLayout& layout_;
    QWidget* content_ = nullptr;
    std::array<AssignmentList*, kInputCount> inputs_{};   // In1..In16
    std::array<AssignmentList*, kOutputCount> outputs_{}; // out1..out15
    std::array<QWidget*, 8> externalRows_{};              // BVS1..BVS8
    QCheckBox* externalBlock_ = nullptr;                  // chbBVS
    QPushButton* apply_ = nullptr;                        // sBitBtn13
    std::array<Binding*, kInputCount> inputBindings_{};
    std::array<Binding*, kOutputCount> outputBindings_{};
    bool filled_ = false; // the lists show a good read of the held block
};

} // namespace luva
