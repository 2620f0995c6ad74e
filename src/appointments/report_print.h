#pragma once

#include <QDate>
#include <QString>
#include <functional>

namespace forms {
class PrintJob;
}
namespace store {
class WorkArea;
}

namespace appointments {

// The report run behind the selection window's "&Imprime": checks the period, asks for the
// printer and prints the appointments of the chosen situation, straight away or through the
// preview. Reads through a position of its own: "agendar" and the windows over it keep their order
// and record. Does nothing while another run is under way.
void WN_IMPAGENDA();

// True while a report run is under way.
bool reportRunning();

// The period and situation of one report (situation 1 open, 2 concluded, 3 all).
struct ReportSelection {
    QDate start;
    QDate end;
    int situation = 1;
};

// The count as the report's total prints it: ten places, the digits grouped by threes with "."
// ("    12.300").
QString totalText(long count);

// Prints the report's pages from the record `area` stands on (already sought to the period's
// start in the selection's order) to the end of the period; progress shows each appointment
// printed. Gives the number printed.
long printReport(store::WorkArea& area, const ReportSelection& selection, forms::PrintJob& job,
                 const std::function<void(const QString&)>& progress);

}  // namespace appointments
