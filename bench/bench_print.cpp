// The phone list of a large contacts table: recording its pages for the preview, the preview's
// own drawing of them, and printing them into a PDF file. Each reports its pages, the memory the
// recorded pages hold and the process's peak resident memory; run one benchmark per process for a
// peak of its own:
//
//   bench_print [--contacts=N] --benchmark_filter=Record   (N: 100000 by default)
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_args.h"
#include "contacts/phone_list.h"
#include "environment/table_layouts.h"
#include "forms/print_job.h"
#include "forms/printer_choice.h"
#include "globals/globals.h"
#include "store/work_area.h"
#include "store/workspace.h"

namespace {

long g_contacts = 100'000;
QTemporaryDir* g_dir = nullptr;

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The contacts table with every printed field filled, open as "agenda" in name order.
void openContacts() {
    static bool built = false;
    const std::string dbf = g_dir->filePath(QStringLiteral("agenda.DBF")).toStdString();
    const std::string ntx = g_dir->filePath(QStringLiteral("agenda1.NTX")).toStdString();
    if (!built) {
        store::createTable(dbf, environment::sharedTable("agenda").fields);
        store::WorkArea area;
        if (!area.open(dbf, store::OpenMode::Exclusive)) {
            std::abort();
        }
        for (long i = 0; i < g_contacts; ++i) {
            const std::string n = std::to_string(1000000 + i);
            area.append();
            area.putC("un_nometel", "CONTATO DE NOME COMPRIDO " + n);
            area.putC("un_celutel", "(11) 9" + n);
            area.putC("celutel2", "(21) 9" + n);
            area.putC("celutel3", "(31) 9" + n);
            area.putC("un_teletel", "(11) 3" + n);
            area.putC("un_amaitel", "contato" + n + "@exemplo.com.br");
        }
        area.commit();
        area.createIndex(ntx, "un_nometel");
        area.close();
        built = true;
    }
    store::WorkArea* area = store::workspace().use("agenda", dbf, store::OpenMode::Shared);
    area->setIndex({ntx});
    area->setOrder(1);
}

enum class Then { Nothing, PreviewDrawing, PdfFile };

// Stands for the preview window: keeps nothing of its own and, at the end, draws the pages as
// the preview does or prints them into a PDF file as its print button does.
class Output : public forms::PrintOutput {
  public:
    explicit Output(Then then) : m_then(then) {}
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    bool prepare(const forms::ChosenPrinter&, const forms::PrintSetup&, bool) override { return true; }
    void pageEnded(const forms::PrintDocument&, int) override {}
    void documentEnded(const forms::PrintDocument& document, bool) override {
        pages = document.pageCount();
        recordedBytes = document.bytes();
        QPrinter printer(QPrinter::HighResolution);
        printer.setResolution(300);
        printer.setFullPage(true);
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
        const auto paint = [&document](QPrinter* target) {
            QPainter painter(target);
            for (int p = 0; p < document.pageCount(); ++p) {
                if (p > 0) {
                    target->newPage();
                }
                document.paint(painter, p);
            }
        };
        if (m_then == Then::PreviewDrawing) {
            QPrintPreviewWidget preview(&printer);
            QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, paint);
            preview.updatePreview();
            benchmark::DoNotOptimize(preview.pageCount());
        } else if (m_then == Then::PdfFile) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(g_dir->filePath(QStringLiteral("telefones.pdf")));
            paint(&printer);
        }
    }

    int pages = 0;
    std::size_t recordedBytes = 0;

  private:
    Then m_then;
};

void phoneList(benchmark::State& state, Then then) {
    openContacts();
    forms::ScriptedPrinterChoice choice;
    Output output(then);
    const forms::ScopedPrintOutput scoped(output);
    for (auto _ : state) {
        choice.answers.push_back(forms::ChosenPrinter{QStringLiteral("Laser"), {}});
        contacts::WN_IMPAGENDA();
    }
    store::workspace().closeAll();
    state.counters["contacts"] = static_cast<double>(g_contacts);
    state.counters["pages"] = output.pages;
    state.counters["recorded_MB"] = static_cast<double>(output.recordedBytes) / (1024.0 * 1024.0);
    state.counters["peak_rss_MB"] = peakMegabytes();
}

// The pages recorded for the preview (what the list keeps while the preview is open).
void BM_PhoneListRecord(benchmark::State& state) {
    phoneList(state, Then::Nothing);
}
BENCHMARK(BM_PhoneListRecord)->Unit(benchmark::kMillisecond)->Iterations(1);

// Recorded and drawn by Qt's preview widget, which keeps a picture of every page.
void BM_PhoneListPreview(benchmark::State& state) {
    phoneList(state, Then::PreviewDrawing);
}
BENCHMARK(BM_PhoneListPreview)->Unit(benchmark::kMillisecond)->Iterations(1);

// Recorded and printed into a PDF file, as the preview's print button does.
void BM_PhoneListPdf(benchmark::State& state) {
    phoneList(state, Then::PdfFile);
}
BENCHMARK(BM_PhoneListPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--contacts=", 11) == 0) {
            g_contacts = std::atol(argv[i] + 11);
        }
    }
    bench::offscreenByDefault();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    environment::C_EMPRESA = QStringLiteral("ACME");
    store::setDeletedHidden(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
