/*
 * Supplies the store tests with throwaway folders, a second process to play another workstation,
 * whole-file reading and writing, and field layouts for tables. TempDir, HiddenGuard and
 * Workstation each undo in their destructor what they set up, so a test that leaves early still
 * cleans up. A Workstation and its test exchange single characters over two pipes, which lets a
 * test fix the order of steps across processes.
 */
#pragma once

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "store/types.h"

namespace store_test {

// Sets whether deleted records are hidden for its lifetime, then puts the old setting back.
class HiddenGuard {
  public:
    // The old setting is read in the initialiser, before the body changes it. Guards may be
    // nested, as each puts back what it found.
    explicit HiddenGuard(bool hidden) : m_old(store::deletedHidden()) { store::setDeletedHidden(hidden); }
    ~HiddenGuard() { store::setDeletedHidden(m_old); }
    HiddenGuard(const HiddenGuard&) = delete;
    HiddenGuard& operator=(const HiddenGuard&) = delete;

  private:
    bool m_old;
};

// A private folder removed at the end of the test.
class TempDir {
  public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "korvine-store-XXXXXX").string();
        // mkdtemp replaces the X's inside the string itself, so the real name is in tmpl only
        // after this call.
        if (::mkdtemp(tmpl.data()) == nullptr)
            std::abort();
        m_path = tmpl;
    }
    ~TempDir() {
        // With an error code remove_all reports a failure instead of throwing, which a destructor
        // must not do.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // Only builds the path; nothing is created.
    std::string file(const std::string& name) const { return (m_path / name).string(); }
    const std::filesystem::path& path() const { return m_path; }

  private:
    std::filesystem::path m_path;
};

// Another workstation: a forked process running `body`, talking to the test over two pipes.
class Workstation {
  public:
    explicit Workstation(std::function<void(Workstation&)> body) {
        int toChild[2], toParent[2];
        // Both pipes must exist before the fork, so that each process gets a copy of all four ends
        // and can close the two it does not use.
        if (::pipe(toChild) != 0 || ::pipe(toParent) != 0)
            std::abort();
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(toChild[1]);
            ::close(toParent[0]);
            m_in = toChild[0];
            m_out = toParent[1];
            int code = 0;
            try {
                body(*this);
            } catch (...) {
                // An exception must not leave this block, or the child would go on running the
                // test as a second copy of the parent. It ends with code 3 instead.
                code = 3;
            }
            ::_exit(code);
        }
        ::close(toChild[0]);
        ::close(toParent[1]);
        m_in = toParent[0];
        m_out = toChild[1];
    }
    // The child reads the end of its messages first, then is waited for.
    ~Workstation() {
        ::close(m_out);
        if (m_pid > 0)
            wait();
        ::close(m_in);
    }
    // The object owns a process and two descriptors; a copy would close and wait for them twice.
    Workstation(const Workstation&) = delete;
    Workstation& operator=(const Workstation&) = delete;

    void send(char c) {
        if (::write(m_out, &c, 1) != 1)
            std::abort();
    }
    // The next message, or 0 when none comes within the time.
    char receive(int timeoutMs = 10000) {
        pollfd p{m_in, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            return 0;
        char c = 0;
        // Gives 0 as well when the other side has closed its end, so a caller cannot tell that
        // from a timeout. A message should therefore not be the character 0.
        return ::read(m_in, &c, 1) == 1 ? c : 0;
    }
    int wait() {
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        // Marks the child as already waited for, so the destructor does not wait a second time
        // after a test has called wait itself.
        m_pid = -1;
        // 99 stands for a child that did not exit by itself, such as one ended by a signal.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
    }

  private:
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
};

inline std::string readFile(const std::string& path) {
    // A file that cannot be opened gives an empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    // Rewrites the existing file in place; tests that need a different file at the same path write
    // a copy and rename it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string sharedFixture(const std::string& name) {
    return std::string(KORVINE_SHARED_FIXTURES) + "/xbase/" + name;
}

// Copies a fixture into dir, writable.
inline std::string copyFixture(const TempDir& dir, const std::string& name) {
    const std::string to = dir.file(name);
    writeFile(to, readFile(sharedFixture(name)));
    return to;
}

// The header size in the shrink tests counts on these 26 fields, so adding or removing one changes
// it there too.
inline std::vector<store::FieldDef> agendaFields() {
    using store::FieldType;
    const FieldType C = FieldType::Character, N = FieldType::Numeric;
    return {{"un_nometel", C, 50, 0}, {"un_endetel", C, 50, 0}, {"un_numende", C, 8, 0},
            {"un_complem", C, 30, 0}, {"un_bairtel", C, 40, 0}, {"un_cepetel", C, 12, 0},
            {"un_cidatel", C, 50, 0}, {"un_estatel", C, 2, 0},  {"un_paistel", C, 20, 0},
            {"un_teletel", C, 17, 0}, {"un_ramatel", C, 5, 0},  {"un_resetel", C, 17, 0},
            {"operacel1", N, 2, 0},   {"un_celutel", C, 17, 0}, {"operacel2", N, 2, 0},
            {"celutel2", C, 17, 0},   {"operacel3", N, 2, 0},   {"celutel3", C, 17, 0},
            {"whatsapp", C, 17, 0},   {"un_numefax", C, 17, 0}, {"un_amaitel", C, 35, 0},
            {"un_homepag", C, 35, 0}, {"un_nasctel", C, 5, 0},  {"un_nivetel", C, 30, 0},
            {"un_observ1", C, 50, 0}, {"un_observ2", C, 50, 0}};
}

inline std::vector<store::FieldDef> recadoFields() {
    using store::FieldType;
    const FieldType C = FieldType::Character, D = FieldType::Date;
    return {{"data", D, 8, 0},     {"hora", C, 5, 0},      {"nomeorig", C, 50, 0}, {"nomedest", C, 50, 0},
            {"recado", C, 150, 0}, {"recebido", C, 40, 0}, {"dataent", D, 8, 0},   {"horaent", C, 5, 0}};
}

inline std::vector<store::FieldDef> agencliFields() {
    using store::FieldType;
    const FieldType C = FieldType::Character, N = FieldType::Numeric, D = FieldType::Date;
    return {{"data", D, 8, 0},      {"hora", C, 5, 0},       {"codigo", N, 6, 0},    {"cliente", C, 50, 0},
            {"tipo", N, 1, 0},      {"assunto", C, 400, 0},  {"codifunc", N, 6, 0},  {"nomefunc", C, 50, 0},
            {"situacao", N, 1, 0},  {"dataliga", D, 8, 0},   {"horaliga", C, 5, 0},  {"usuinclui", C, 20, 0},
            {"dhinclui", C, 16, 0}, {"usualtera", C, 20, 0}, {"dhaltera", C, 16, 0}, {"usuexclui", C, 20, 0},
            {"dhexclui", C, 16, 0}};
}

inline std::string fromHex(const std::string& hex) {
    std::string out;
    // Takes two digits at a time and drops an odd last one: "4A4F4" gives "JO". Characters that
    // are not hex digits make stoi throw.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

inline std::string padded(std::string s, std::size_t width) {
    // Also cuts a text longer than the width, so the result has exactly that many bytes.
    s.resize(width, ' ');
    return s;
}

}  // namespace store_test
