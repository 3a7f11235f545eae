#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <stdexcept>

// The suite's settings registry: two hives (the user's and the machine-wide one),
// each a tree of keys holding typed values, kept in one small text file per hive.
// Key paths are '\'-separated; key and value names match without regard to case
// and keep the spelling they were created with.
//
// Several processes (main program, player, file-manager extension) share the user's
// hive: every change is written atomically under a lock file, after merging in what
// other processes wrote, and a file changed behind our back is parsed again before
// the next access.

enum class RegistryHive { CurrentUser, LocalMachine };

// Numbers as the original registry types.
enum class RegValueType { None = 0, String = 1, ExpandString = 2, Binary = 3, DWord = 4 };

class ERegistryException : public std::runtime_error {
public:
    explicit ERegistryException(const QString &message);
    // A hive file that is there but cannot be read: damaged, cut short, or refused.
    ERegistryException(const QString &message, const QString &unreadableFile);
    // The hive file could be read but not changed: its folder, its lock or its writing
    // refused (or another program held its lock all the time).
    static ERegistryException ChangeRefused(const QString &message);
    QString message() const { return m_message; }
    // The hive file that could not be read; empty for every other failure.
    QString unreadableFile() const { return m_unreadableFile; }
    bool changeRefused() const { return m_changeRefused; }

private:
    QString m_message;
    QString m_unreadableFile;
    bool m_changeRefused = false;
};

namespace KeyStore {

// The file behind a hive. HKCU: $ZV_HKCU_FILE, else "<config>/Calverin Design/registry.zks";
// HKLM: $ZV_HKLM_FILE, else "<resources>/defaults/machine.zks".
QString hiveFile(RegistryHive hive);

// Folder placeholders the machine-wide file may use inside text values, resolved when
// the file is read: {resources}, {data}, {cache}, {home}, {bin} (the programs' folder).
QString expandMachinePlaceholders(const QString &text);

// Holds the hive's lock for its whole life and writes the file once at the end, so
// that many changes cost one write (each single write syncs the file to disk, a few
// ms on a real disk). Wrap a settings dialog's load (a new user's getters store their
// defaults) and its save in one. Other processes wait for the lock meanwhile. Nests.
// The destructor commits too; a failure there is only logged.
class Batch {
public:
    explicit Batch(RegistryHive hive = RegistryHive::CurrentUser);
    ~Batch();
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;

    // Writes now; throws ERegistryException when the file cannot be written.
    void commit();

private:
    QString m_file;
    bool m_done = false;
};

// Forgets every parsed hive (tests that move the files between cases).
void resetCache();

// For a settings file or folder that belongs to another user (a start under sudo leaves
// them so): "it belongs to OWNER, not to you (USER). It must be given back to you, which
// only an administrator can do (for example: sudo chown USER "PATH")", or, when its
// folder went along, the same of both with "sudo chown -R" on the folder. Empty when the
// path and its folder are this user's (or the path cannot be looked at).
QString GiveBackAdvice(const QString &path);

// The writes of the user's settings file that failed since the last call (each with the
// file and the reason, as the exception said it), oldest first: a program tells at its end
// what nobody was told while it ran (settings stored as a window closes go no further than
// the journal).
QStringList TakeWriteFailures();

// Why a folder cannot be made: what stands above it that this user may not write in, with
// its mode and owner and, when another user owns it, who can put it right. Empty when it
// can be made.
QString FolderRefusal(const QString &folder);

// A program's own folders (looked at with everything in them, links not followed) and files
// (alone) that another user owns (a start under sudo leaves them so), that this user may not
// read and write, or that cannot be made, named in one text for one box: each with its
// owner, and one command that gives them all back. Empty when nothing stands in the way.
// program is the name the user knows ("Zelvar 2").
QString OwnFilesRefusal(const QString &program, const QStringList &folders, const QStringList &files);

} // namespace KeyStore

// One access object with at most one open key, used the way the design's code uses
// its registry wrapper.
class RegistryKey {
public:
    explicit RegistryKey(RegistryHive root = RegistryHive::CurrentUser, bool readOnly = false);

    RegistryHive rootKey() const { return m_root; }
    // Closes the open key.
    void setRootKey(RegistryHive root);

    // A path beginning with '\' is taken from the root; otherwise from the open key.
    // Without create, a missing key fails and nothing is created.
    bool openKey(const QString &path, bool create);
    bool openKeyReadOnly(const QString &path);
    void closeKey();
    bool hasOpenKey() const { return m_open; }
    // The open key's path without leading backslash, in its stored spelling.
    QString currentPath() const;

    bool keyExists(const QString &path) const;
    bool createKey(const QString &path);
    bool deleteKey(const QString &path);

    // Of the open key.
    bool valueExists(const QString &name) const;
    RegValueType valueType(const QString &name) const;
    QStringList keyNames() const;
    QStringList valueNames() const;
    bool deleteValue(const QString &name);

    // Text of a REG_SZ or REG_EXPAND_SZ value; empty when missing.
    QString readString(const QString &name) const;
    qint32 readInteger(const QString &name) const;
    QByteArray readBinary(const QString &name) const;
    bool readBool(const QString &name) const { return readInteger(name) != 0; }

    // Writing the value the store already holds writes nothing.
    void writeString(const QString &name, const QString &value);
    void writeExpandString(const QString &name, const QString &value);
    void writeInteger(const QString &name, qint32 value);
    void writeBinary(const QString &name, const QByteArray &value);
    void writeBool(const QString &name, bool value) { writeInteger(name, value ? 1 : 0); }

private:
    QStringList resolve(const QString &path) const;

    RegistryHive m_root;
    bool m_readOnly;
    bool m_open = false;
    bool m_openReadOnly = false;
    QStringList m_path; // components of the open key, as the caller spelled them
};
