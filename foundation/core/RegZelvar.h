#pragma once

#include "RegZelvarCatalogue.h"

#include "platform/KeyStore.h"

#include <QChar>
#include <QObject>
#include <QSize>
#include <QString>

#include <functional>
#include <stdexcept>

// A Boolean setting stored as text that is not a number.
class ESettingsConvertError : public std::runtime_error {
public:
    explicit ESettingsConvertError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The program-wide store of Zelvar2's user settings under HKEY_CURRENT_USER
// "Software\Calverin Design\Zelvar2". Every getter returns the stored value and, when
// it is missing from its key, stores the built-in default first; a getter whose key
// is not there returns the default and writes nothing. The store never creates keys
// (that is the start-up copy's job), except where noted. Errors (a setter's missing
// key, wrong types) reach the caller as ERegistryException or ESettingsConvertError.
class TRegZelvar : public QObject {
    Q_OBJECT
public:
    explicit TRegZelvar(QObject *owner = nullptr);
    ~TRegZelvar() override;

    static QString rootKey() { return QStringLiteral("Software\\Calverin Design\\Zelvar2"); }

    QString ReadStringValue(const QString &key, const QString &name, const QString &defaultValue);
    QChar ReadCharValue(const QString &key, const QString &name, QChar defaultValue);
    qint32 ReadIntegerValue(const QString &key, const QString &name, qint32 defaultValue);
    bool ReadBoolValue(const QString &key, const QString &name, bool defaultValue);
    void WriteStringValue(const QString &key, const QString &name, const QString &value);
    void WriteIntegerValue(const QString &key, const QString &name, qint32 value);
    void WriteBoolValue(const QString &key, const QString &name, bool value);

    // The path separator appended unless already there; an empty text gives "/".
    static QString AddTrailingBackslash(const QString &s);

    bool GetDoNotShowFirstPage(const QString &key);
    void SetDoNotShowFirstPage(const QString &key, bool value);

    // The data folder written by the installer, with a trailing separator.
    static QString GetDataPath();
    // The main program's folder from its App Paths entry (used by the file-manager extension).
    static QString GetInstallPath();
    // What of the folders and files Zelvar 2 and its file-manager extension keep (the
    // settings folder with the key store and the record of file changes, the data folder, the
    // cache folder, the library) another user owns or keeps them out of: one text for one box
    // (KeyStore::OwnFilesRefusal), empty when nothing stands in the way. Reads the settings
    // without writing any.
    static QString OwnFilesRefusal(const QString &program);

    // The registry access object; the settings dialog opens the colours key through it.
    RegistryKey &registry() { return FRegistry; }

    // Where the store's two error messages go. Without a reporter: the message
    // service (standard error, and a box once the GUI library installed them).
    using ErrorReporter = std::function<void(const QString &)>;
    static void setErrorReporter(ErrorReporter reporter);

    // The screen size the tag editor's centred position is computed for; 1024 x 768
    // until the program hands in its screen.
    using ScreenSizeProvider = std::function<QSize()>;
    static void setScreenSizeProvider(ScreenSizeProvider provider);

    // clang-format off
#define ZV_TYPE_Bool bool
#define ZV_TYPE_Int qint32
#define ZV_TYPE_Byte quint8
#define ZV_TYPE_Color qint32
#define ZV_TYPE_Text QString
#define ZV_TYPE_Char QString
#define ZV_DECL_GET(T, P) ZV_TYPE_##T Get##P();
#define ZV_DECL_SET(T, P) void Set##P(ZV_TYPE_##T value);
#define ZV_DECL_RW(T, P, S, N, D) ZV_DECL_GET(T, P) ZV_DECL_SET(T, P)
#define ZV_DECL_RO(T, P, S, N, D) ZV_DECL_GET(T, P)
#define ZV_DECL_RWN(T, P, S, N, D, SN) ZV_DECL_GET(T, P) ZV_DECL_SET(T, P)
    ZV_REGZELVAR_CATALOGUE(ZV_DECL_RW, ZV_DECL_RO, ZV_DECL_RWN, ZV_DECL_RW, ZV_DECL_RO)
#undef ZV_DECL_GET
#undef ZV_DECL_SET
#undef ZV_DECL_RW
#undef ZV_DECL_RO
#undef ZV_DECL_RWN
    // clang-format on
    void SetProxyPassword(const QString &value);

    // Built-in defaults that name folders of this user.
    static QString defaultRootFolder();
    static QString defaultTagCachePath();
    static QString defaultPLSPicsPath();
    static QString defaultTemporaryPath();
    static QString defaultDataSubfolder(const QString &name);
    static QString defaultPicturesFolder();
    static QString defaultLanguageFile();
    static QString defaultCVOrderList();
    static QString defaultBasicReportFieldOrder();
    static QString defaultBasicReportFieldVisibility();

    // What "Proxy PWD" holds in the key store once the password went to the secret store.
    static QString protectedPasswordMarker()
    {
        return QStringLiteral("<protected>");
    }

private:
    // Closes the open key and opens key without creating it; false when it is not there.
    bool openToRead(const QString &key);
    // A getter remembers what it worked out only in a key that is there.
    bool keyExists(const QString &key) const;
    static QString fullKey(const char *subkey);
    QString createdFolder(const char *subkey, const char *name, const QString &defaultValue);
    QString columnFile(const char *name, const QString &generatedName, const QString &templateName);
    qint32 centredPosition(const char *name, bool horizontal);

    RegistryKey FRegistry;
};
