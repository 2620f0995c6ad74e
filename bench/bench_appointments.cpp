// The appointments list: opening its window and paging through it must cost the same at any table
// size, since its browse reads only the rows it shows (colours and kinds included).
//
//   bench_appointments [--big=N] [benchmark flags]   (N: the large table's size, 1000000 by default)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>

#include "appointments/list_window.h"
#include "bench_args.h"
#include "environment/table_layouts.h"
#include "forms/data_browse.h"
#include "forms/form_registry.h"
#include "globals/globals.h"
#include "store/workspace.h"

namespace {

long g_big = 1'000'000;
QTemporaryDir* g_dir = nullptr;

struct Table {
    std::string dbf;
    std::vector<std::string> ntx;
};

// A table of count appointments over some years, about a third concluded, with both its indexes;
// built once per size.
const Table& table(long count) {
    static std::map<long, Table> built;
    auto it = built.find(count);
    if (it != built.end()) {
        return it->second;
    }
    const environment::SharedTable& layout = environment::sharedTable("agendar");
    Table t;
    t.dbf = g_dir->filePath(QStringLiteral("agencli%1.DBF").arg(count)).toStdString();
    store::createTable(t.dbf, layout.fields);
    store::WorkArea area;
    if (!area.open(t.dbf, store::OpenMode::Exclusive)) {
        std::abort();
    }
    std::mt19937 rng(static_cast<unsigned>(count));
    std::uniform_int_distribution<int> day(0, 3650);
    std::uniform_int_distribution<int> minute(0, 24 * 60 - 1);
    const QDate first(2020, 1, 1);
    for (long i = 0; i < count; ++i) {
        const int m = minute(rng);
        area.append();
        area.putD("data", first.addDays(day(rng)).toString(QStringLiteral("yyyyMMdd")).toStdString());
        area.putC("hora", QStringLiteral("%1:%2")
                              .arg(m / 60, 2, 10, QLatin1Char('0'))
                              .arg(m % 60, 2, 10, QLatin1Char('0'))
                              .toStdString());
        area.putC("cliente", "CLIENTE " + std::to_string(i));
        area.putN("tipo", 1 + i % 2);
        area.putC("assunto", "Assunto do agendamento " + std::to_string(i));
        area.putC("nomefunc", "ATENDENTE " + std::to_string(i % 17));
        area.putN("situacao", i % 3 == 0 ? 2 : 1);
    }
    area.commit();
    for (const environment::IndexFile& index : layout.indexes) {
        const std::string path =
            g_dir->filePath(QStringLiteral("%1_%2").arg(count).arg(QString::fromLatin1(index.file)))
                .toStdString();
        area.createIndex(path, index.key);
        t.ntx.push_back(path);
    }
    area.close();
    return built.emplace(count, t).first->second;
}

long sizeArg(const benchmark::State& state) {
    return state.range(0) == 0 ? g_big : state.range(0);
}

// "agendar" open as at start-up: both orders, order 1, on the first appointment from a day on.
void openAgendar(const Table& t) {
    store::WorkArea* area = store::workspace().use("agendar", t.dbf, store::OpenMode::Shared);
    if (area == nullptr) {
        std::abort();
    }
    area->setIndex(t.ntx);
    area->setOrder(1);
    if (!area->seek("20250101", true)) {
        area->skip(-1);
    }
}

void key(QWidget* w, Qt::Key k) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

void closeList() {
    if (QWidget* w = forms::findWindow(QStringLiteral("janelaagendamento"))) {
        forms::releaseWindow(w);
    }
    QCoreApplication::processEvents();  // the released window is deleted
}

// WN_AGENDAMENTO on a table already open, as the program does, then the window released.
void BM_OpenList(benchmark::State& state) {
    openAgendar(table(sizeArg(state)));
    int rows = 0;
    for (auto _ : state) {
        appointments::WN_AGENDAMENTO();
        rows = appointments::listBrowse()->rowCount();
        closeList();
    }
    state.counters["rows_shown"] = rows;
    store::workspace().closeAll();
}

// Opening the list, 40 pages down, to the end, 40 pages up, to the top.
void BM_OpenListAndPageThrough(benchmark::State& state) {
    openAgendar(table(sizeArg(state)));
    for (auto _ : state) {
        appointments::WN_AGENDAMENTO();
        forms::DataBrowse* browse = appointments::listBrowse();
        for (int i = 0; i < 40; ++i) {
            key(browse, Qt::Key_PageDown);
        }
        key(browse, Qt::Key_End);
        for (int i = 0; i < 40; ++i) {
            key(browse, Qt::Key_PageUp);
        }
        key(browse, Qt::Key_Home);
        benchmark::DoNotOptimize(browse->value());
        closeList();
    }
    store::workspace().closeAll();
}

// 0 stands for the large size (--big).
BENCHMARK(BM_OpenList)->Arg(1000)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenListAndPageThrough)->Arg(1000)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    bench::offscreenByDefault();
    bench::takeBig(argc, argv, g_big);
    QApplication app(argc, argv);
    store::setDeletedHidden(true);
    forms::setBrowseSynchronized(true);
    environment::LJANELA = 1024;
    environment::AJANELA = 748;
    environment::VETAGENDA = {QStringLiteral("Agendamento"), QStringLiteral("Ligação")};
    environment::VETSITUACAO = {QStringLiteral("Aberto"), QStringLiteral("Concluído")};
    QTemporaryDir dir;
    g_dir = &dir;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_dir = nullptr;
    return 0;
}
