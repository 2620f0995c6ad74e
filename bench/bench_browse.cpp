// The data browse over a contacts table: opening it and paging through must cost the same at any
// table size, since the browse reads only the rows it shows.
//
//   bench_browse [--big=N] [benchmark flags]   (N: the large table's size, 1000000 by default)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "bench_args.h"
#include "forms/data_browse.h"
#include "forms/work_area_source.h"
#include "store/work_area.h"
#include "store/workspace.h"

namespace {

long g_big = 1'000'000;
QTemporaryDir* g_dir = nullptr;

struct Table {
    std::string dbf;
    std::string ntx;
};

std::vector<store::FieldDef> contactFields() {
    using store::FieldType;
    return {{"UN_NOMETEL", FieldType::Character, 50, 0}, {"UN_CELUTEL", FieldType::Character, 15, 0},
            {"CELUTEL2", FieldType::Character, 15, 0},   {"CELUTEL3", FieldType::Character, 15, 0},
            {"WHATSAPP", FieldType::Character, 15, 0},   {"UN_TELETEL", FieldType::Character, 15, 0},
            {"UN_RESETEL", FieldType::Character, 15, 0}, {"UN_AMAITEL", FieldType::Character, 35, 0}};
}

// A table of count contacts with random names and its name index, built once per size.
const Table& table(long count) {
    static std::map<long, Table> built;
    auto it = built.find(count);
    if (it != built.end()) {
        return it->second;
    }
    Table t;
    t.dbf = g_dir->filePath(QStringLiteral("agenda%1.DBF").arg(count)).toStdString();
    t.ntx = g_dir->filePath(QStringLiteral("agenda%1.NTX").arg(count)).toStdString();
    store::createTable(t.dbf, contactFields());
    store::WorkArea area;
    if (!area.open(t.dbf, store::OpenMode::Exclusive)) {
        std::abort();
    }
    std::mt19937 rng(static_cast<unsigned>(count));
    std::uniform_int_distribution<int> letter('A', 'Z');
    for (long i = 0; i < count; ++i) {
        std::string name(12, ' ');
        for (char& c : name) {
            c = static_cast<char>(letter(rng));
        }
        area.append();
        area.putC("UN_NOMETEL", name);
        area.putC("UN_CELUTEL", "(11) 9" + std::to_string(10000000 + i));
        area.putC("UN_AMAITEL", "contato" + std::to_string(i) + "@exemplo.com.br");
    }
    area.commit();
    area.createIndex(t.ntx, "UN_NOMETEL");
    area.close();
    return built.emplace(count, t).first->second;
}

// The main window's browse: eight columns, 1017 x 567.
// It opens the table itself, or works on one already open (as the program does: the tables are
// opened once at start-up, before the main window is built).
struct Browse {
    explicit Browse(const Table& t, store::Workspace* open = nullptr) : workspace(open ? *open : own) {
        if (open == nullptr) {
            store::WorkArea* opened = own.use("agenda", t.dbf, store::OpenMode::Shared);
            if (opened == nullptr) {
                std::abort();
            }
            opened->setIndex({t.ntx});
        }
        area().goTop();
        browse = std::make_unique<forms::DataBrowse>();
        std::vector<forms::BrowseColumn> columns;
        const char* fields[] = {"un_nometel", "un_celutel", "celutel2",   "celutel3",
                                "whatsapp",   "un_teletel", "un_resetel", "un_amaitel"};
        for (const char* f : fields) {
            columns.push_back({QString::fromLatin1(f), 160, Qt::AlignLeft, f, {}, {}});
        }
        browse->setColumns(std::move(columns));
        browse->setFont(QFont(QStringLiteral("Liberation Sans"), 11));
        browse->resize(1017, 567);
        browse->show();
        browse->setSource(std::make_unique<forms::WorkAreaSource>("agenda", workspace));
    }
    store::WorkArea& area() const { return workspace.get("agenda"); }
    void key(Qt::Key k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(browse.get(), &press);
    }

    store::Workspace own;
    store::Workspace& workspace;
    std::unique_ptr<forms::DataBrowse> browse;
};

long sizeArg(const benchmark::State& state) {
    return state.range(0) == 0 ? g_big : state.range(0);
}

void BM_OpenBrowse(benchmark::State& state) {
    const Table& t = table(sizeArg(state));
    int rows = 0;
    for (auto _ : state) {
        Browse b(t);
        rows = b.browse->rowCount();
        benchmark::DoNotOptimize(b.browse->value());
    }
    state.counters["rows_shown"] = rows;
}

// 40 pages down, to the end, 40 pages up.
void pageThrough(Browse& b) {
    for (int i = 0; i < 40; ++i) {
        b.key(Qt::Key_PageDown);
    }
    b.key(Qt::Key_End);
    for (int i = 0; i < 40; ++i) {
        b.key(Qt::Key_PageUp);
    }
}

// Open the table and the browse, 40 pages down, to the end, 40 pages up.
void BM_OpenAndPageThrough(benchmark::State& state) {
    const Table& t = table(sizeArg(state));
    for (auto _ : state) {
        Browse b(t);
        pageThrough(b);
        benchmark::DoNotOptimize(b.browse->value());
    }
}

// The same over a table opened once, before the timing: opening the main window and paging.
void BM_OpenWindowAndPageThrough(benchmark::State& state) {
    const Table& t = table(sizeArg(state));
    store::Workspace workspace;
    store::WorkArea* area = workspace.use("agenda", t.dbf, store::OpenMode::Shared);
    if (area == nullptr) {
        std::abort();
    }
    area->setIndex({t.ntx});
    for (auto _ : state) {
        Browse b(t, &workspace);
        pageThrough(b);
        benchmark::DoNotOptimize(b.browse->value());
    }
}

void BM_PageDown(benchmark::State& state) {
    const Table& t = table(sizeArg(state));
    Browse b(t);
    b.key(Qt::Key_PageDown);  // highlight on the page's last row: every key now reads a page
    for (auto _ : state) {
        const store::RecNo before = b.browse->value();
        b.key(Qt::Key_PageDown);
        if (b.browse->value() == before) {  // the end: start again (not timed)
            state.PauseTiming();
            b.key(Qt::Key_Home);
            b.key(Qt::Key_PageDown);
            state.ResumeTiming();
        }
    }
}

void BM_Refresh(benchmark::State& state) {
    const Table& t = table(sizeArg(state));
    Browse b(t);
    b.browse->setValue(b.area().recCount() / 2);
    for (auto _ : state) {
        b.browse->refresh();
    }
}

// 0 stands for the large size (--big).
BENCHMARK(BM_OpenBrowse)->Arg(1000)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndPageThrough)->Arg(1000)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenWindowAndPageThrough)->Arg(1000)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageDown)->Arg(1000)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refresh)->Arg(1000)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    bench::offscreenByDefault();
    bench::takeBig(argc, argv, g_big);
    QApplication app(argc, argv);
    store::setDeletedHidden(true);
    forms::setBrowseSynchronized(true);
    QTemporaryDir dir;
    g_dir = &dir;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_dir = nullptr;
    return 0;
}
