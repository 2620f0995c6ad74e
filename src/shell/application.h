#pragma once

#include <QApplication>
#include <QString>
#include <functional>

namespace shell {

// The program's application object: an exception that no handler caught ends the program through
// fatalError().
// A termination request (SIGTERM, SIGHUP, SIGINT: the session ends, the terminal closes) ends the
// program through the release of all windows, as the exit question's Yes does.
class Application : public QApplication {
  public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

  private:
    void watchTerminationRequests();
};

// The error handler: appends the error to ErrorLog.htm beside the executable, shows it (with the log's
// path, or why the log could not be written there) and ends the program with exit code 1.
void fatalError(const QString& error);

// Runs body; an exception that leaves it goes to fatalError(). Gives 0, or 1 after an error.
int runGuarded(const std::function<void()>& body);

}  // namespace shell
