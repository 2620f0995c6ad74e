#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <optional>

namespace forms {

// The printer chosen in the printer-choice box: a printer's name, or the entry that prints into a
// PDF file (then pdfFile names the file). An empty name: nothing was chosen.
struct ChosenPrinter {
    QString name;
    QString pdfFile;
    bool chosen() const { return !name.isEmpty(); }
    bool toPdf() const { return !pdfFile.isEmpty(); }
};

// The name of the box's entry that prints into a PDF file.
QString pdfPrinterName();

// The printer-choice box: the installed printers with the system's default preselected, and the PDF
// entry (preselected when there is no default), with the file's name beside it (pdfName in the
// user's home folder at first, or in the current folder when the home folder does not exist); OK
// and Cancel. A PDF file that cannot be written is said in the box, which stays open until the
// file is corrected or the box cancelled. Modal; returns when it is closed.
ChosenPrinter choosePrinter(const QString& pdfName = QStringLiteral("korvine.pdf"));

// Why a PDF file cannot be written, as the printer-choice box says it: what is wrong, and the
// folder (or the path) it is about.
struct PdfFileProblem {
    QString text;
    QString place;
};

// Nothing when a PDF file can be written at path: its folder exists and takes the file.
std::optional<PdfFileProblem> pdfFileProblem(const QString& path);

// Test seam: the printers the box lists, in place of the installed ones, and the default among them
// (none when empty), for its lifetime.
class ScopedInstalledPrinters {
  public:
    ScopedInstalledPrinters(QStringList names, QString defaultPrinter);
    ~ScopedInstalledPrinters();
    ScopedInstalledPrinters(const ScopedInstalledPrinters&) = delete;
    ScopedInstalledPrinters& operator=(const ScopedInstalledPrinters&) = delete;

  private:
    const ScopedInstalledPrinters* m_previous;
    QStringList m_names;
    QString m_default;
    friend ChosenPrinter choosePrinter(const QString& pdfName);
};

// Test seam: while a handler is set the box is not shown; the handler answers it.
class PrinterChoiceHandler {
  public:
    virtual ~PrinterChoiceHandler() = default;
    virtual ChosenPrinter choose(const QStringList& installed, const QString& defaultPrinter,
                                 const QString& pdfName) = 0;
};

// Installs handler for its lifetime; the previous one comes back when it goes.
class ScopedPrinterChoiceHandler {
  public:
    explicit ScopedPrinterChoiceHandler(PrinterChoiceHandler& handler);
    ~ScopedPrinterChoiceHandler();
    ScopedPrinterChoiceHandler(const ScopedPrinterChoiceHandler&) = delete;
    ScopedPrinterChoiceHandler& operator=(const ScopedPrinterChoiceHandler&) = delete;

  private:
    PrinterChoiceHandler* m_previous;
};

// Answers from a script (nothing chosen when it is empty) and counts the boxes asked for.
// Installs itself for its lifetime.
class ScriptedPrinterChoice : public PrinterChoiceHandler {
  public:
    ScriptedPrinterChoice();
    ~ScriptedPrinterChoice() override;
    ScriptedPrinterChoice(const ScriptedPrinterChoice&) = delete;
    ScriptedPrinterChoice& operator=(const ScriptedPrinterChoice&) = delete;
    ChosenPrinter choose(const QStringList& installed, const QString& defaultPrinter,
                         const QString& pdfName) override;
    std::deque<ChosenPrinter> answers;
    int asked = 0;

  private:
    PrinterChoiceHandler* m_previous;
};

}  // namespace forms
