#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "forms/print_document.h"
#include "forms/printer_choice.h"

namespace forms {

// One print run, as the form library's print facility offers it: open a chosen printer (or PDF
// file) with a set-up, either straight to the printer or to the preview; start a document under a
// job name; pages of texts and horizontal lines placed in millimetres; end the document.
// Every page is recorded first. Straight to the printer, each page is painted when it ends and then
// let go; for the preview, the pages are kept (compactly) so that the preview can paint them again.
class PrintJob {
  public:
    PrintJob();
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // False when the printer cannot be prepared (unknown printer, PDF file that cannot be written).
    bool open(const ChosenPrinter& printer, const PrintSetup& setup, bool preview);
    bool isOpen() const;
    bool previewMode() const { return m_preview; }

    void startDocument(const QString& jobName);
    void startPage();
    void text(double row, double col, const QString& text, const PrintFont& font,
              PrintAlign align = PrintAlign::Left);
    // A left-aligned text kept within width millimetres from the column: whole and as the font draws
    // it when it fits, else narrower or cut as fitToWidth says.
    void textWithin(double row, double col, const QString& text, const PrintFont& font, double width);
    void line(double row, double fromCol, double toCol, double pen);
    void endPage();

    // Straight to the printer: finishes the document, which the printer or the file then holds.
    // Preview: shows the preview window of the pages until it is closed; the user prints from it.
    // False when the output failed.
    bool endDocument();

    int pagesEnded() const { return m_pagesEnded; }
    const PrintDocument& document() const { return m_document; }

  private:
    struct Output;
    std::unique_ptr<Output> m_output;
    PrintDocument m_document;
    bool m_preview = false;
    bool m_pageOpen = false;
    int m_pagesEnded = 0;
};

// Test seam: while an output is set, print jobs go to it and nothing reaches a printer, a file or
// the screen.
class PrintOutput {
  public:
    virtual ~PrintOutput() = default;
    virtual bool prepare(const ChosenPrinter& printer, const PrintSetup& setup, bool preview) = 0;
    virtual void pageEnded(const PrintDocument& document, int page) = 0;
    virtual void documentEnded(const PrintDocument& document, bool preview) = 0;
};

// Installs output for its lifetime; the previous one comes back when it goes.
class ScopedPrintOutput {
  public:
    explicit ScopedPrintOutput(PrintOutput& output);
    ~ScopedPrintOutput();
    ScopedPrintOutput(const ScopedPrintOutput&) = delete;
    ScopedPrintOutput& operator=(const ScopedPrintOutput&) = delete;

  private:
    PrintOutput* m_previous;
};

// Records every job's pages with each text and line in its place. Installs itself for its lifetime.
class RecordedPrints : public PrintOutput {
  public:
    struct Page {
        std::vector<PrintedText> texts;
        std::vector<PrintedLine> lines;
    };
    struct Job {
        ChosenPrinter printer;
        PrintSetup setup;
        bool preview = false;
        QString jobName;
        std::vector<Page> pages;
        bool ended = false;
    };

    RecordedPrints();
    ~RecordedPrints() override;
    RecordedPrints(const RecordedPrints&) = delete;
    RecordedPrints& operator=(const RecordedPrints&) = delete;

    bool prepare(const ChosenPrinter& printer, const PrintSetup& setup, bool preview) override;
    void pageEnded(const PrintDocument& document, int page) override;
    void documentEnded(const PrintDocument& document, bool preview) override;

    std::vector<Job> jobs;
    bool refuse = false;                                  // printers cannot be prepared
    std::function<void(const PrintDocument&)> onPreview;  // runs while the "preview" is open

  private:
    PrintOutput* m_previous;
};

}  // namespace forms
