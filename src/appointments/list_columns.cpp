/*
 * Turns the current record of "agendar" into what the appointments list shows: cell texts, through
 * the column definitions, and row colours. Plain columns carry just a field name, while columns
 * that need converting carry a function, which for the type and the situation looks the stored
 * number up in a list. Nothing here moves the record, so a result holds only for the record that
 * is current when it is asked for.
 */
#include "appointments/list_columns.h"

#include "appointments/appointment_state.h"
#include "globals/globals.h"
#include "store/work_area.h"

namespace appointments {

QString listEntry(const QStringList& list, long long number) {
    if (list.isEmpty()) {
        return {};
    }
    if (number == 0) {
        return list.first();
    }
    // With three entries, number 2 gives the one at index 1, while 4 fails the test and shows as
    // "4".
    if (number >= 1 && number <= list.size()) {
        return list.at(static_cast<qsizetype>(number - 1));
    }
    return QString::number(number);
}

std::vector<forms::BrowseColumn> listColumns() {
    auto field = [](const char* header, int width, const char* name) {
        forms::BrowseColumn c;
        c.header = QString::fromUtf8(header);
        c.width = width;
        c.alignment = Qt::AlignLeft;
        c.field = name;
        return c;
    };
    // The column keeps the function, not a text, so each call reads the record that is current by
    // then.
    auto computed = [](const char* header, int width, std::function<QString()> compute) {
        forms::BrowseColumn c;
        c.header = QString::fromUtf8(header);
        c.width = width;
        c.alignment = Qt::AlignLeft;
        c.compute = std::move(compute);
        return c;
    };
    std::vector<forms::BrowseColumn> columns;
    columns.push_back(field("Data", 80, "data"));
    columns.push_back(field("Horário", 60, "hora"));
    columns.push_back(field("Cliente", 250, "cliente"));
    columns.push_back(
        computed("Tipo", 100, [] { return listEntry(environment::VETAGENDA, agendar().getN("tipo")); }));
    columns.push_back(computed(
        "Situação", 80, [] { return listEntry(environment::VETSITUACAO, agendar().getN("situacao")); }));
    columns.push_back(field("Assunto", 400, "assunto"));
    // A number never written reads as 0, as xBase reads a blank number.
    forms::BrowseColumn code =
        computed("Cód.Atend.", 80, [] { return QString::number(agendar().getN("codifunc")); });
    code.alignment = Qt::AlignRight;
    columns.push_back(std::move(code));
    columns.push_back(field("Atendente", 250, "nomefunc"));
    columns.push_back(field("D.Ligação", 80, "dataliga"));
    columns.push_back(field("H.Ligação", 60, "horaliga"));
    return columns;
}

forms::RowColors rowColors() {
    forms::RowColors colors;
    colors.text = QColor(0, 0, 0);
    colors.background = agendar().getN("situacao") == 2 ? QColor(255, 255, 255) : QColor(255, 255, 128);
    return colors;
}

}  // namespace appointments
