#include "loadcharteditor.h"

#include <QTableWidget>

#include "session.h"

namespace luva {

LoadChartEditor::LoadChartEditor(Session& session, QWidget* parent) : QDialog(parent), session_(session)
{
    setObjectName(QStringLiteral("fMakeGruz"));
    setWindowTitle(QStringLiteral("Задание грузовой характеристики"));
}

LoadChartEditor::~LoadChartEditor() = default;

int LoadChartEditor::editChart(QTableWidget& pageGrid, int modeIndex)
{
    return editChart(pageGrid, modeIndex, Capacities{});
}

int LoadChartEditor::editChart(QTableWidget&, int, const Capacities&)
{
    return QDialog::Rejected;
}

} // namespace luva
