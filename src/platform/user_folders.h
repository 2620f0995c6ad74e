#pragma once

#include <QString>

namespace platform {

// The current user's folders.
class UserFolders {
  public:
    virtual ~UserFolders() = default;
    virtual QString documents() const = 0;  // the Documents folder
};

// The desktop's Documents folder (XDG), created when missing.
class SystemUserFolders : public UserFolders {
  public:
    QString documents() const override;
};

// The folders in use: the system's unless a test double is installed.
const UserFolders& userFolders();

// Test double: a Documents folder of the test's. Installs itself for its lifetime and puts the
// previous one back.
class FixedUserFolders : public UserFolders {
  public:
    explicit FixedUserFolders(QString documents);
    ~FixedUserFolders() override;
    FixedUserFolders(const FixedUserFolders&) = delete;
    FixedUserFolders& operator=(const FixedUserFolders&) = delete;
    QString documents() const override { return m_documents; }

  private:
    QString m_documents;
    const UserFolders* m_previous;
};

}  // namespace platform
