#pragma once

#include "KeyStore.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

// The in-memory tree of one hive and its text form:
//
//   # comment
//   [Software\Calverin Design\Zelvar2\Preferences]
//   "Language File"=sz:"/usr/share/zelvar2/languages/eng_trindex.xml"
//   "Proxy Port"=dword:00001f90
//   "Blob"=hex:01,ff
//   "Path"=expand:"{data}/x"
//
// Every key has its own section (so empty keys survive); values keep their order.
namespace KeyStoreFormat {

struct Value {
    QString name;
    RegValueType type = RegValueType::String;
    QString text;      // String, ExpandString
    quint32 dword = 0; // DWord
    QByteArray binary; // Binary
};

struct Node {
    QString name;
    std::vector<Value> values;
    std::vector<std::unique_ptr<Node>> children; // ordered by name, ignoring case

    Node *child(QStringView childName) const;
    Node *ensureChild(const QString &childName);
    bool removeChild(QStringView childName);
    const Value *value(QStringView valueName) const;
    Value *value(QStringView valueName);
    // Replaces data and type of a value of that name (keeping its spelling) or appends one.
    Value &setValue(const QString &valueName, RegValueType type);
    bool removeValue(QStringView valueName);
};

// A key name is usable when it is not empty, has no backslash and no control character.
bool isValidKeyName(QStringView name);

struct ParseError {
    int line = 0;
    QString reason;
};

// Null with the error filled when the text is not a well-formed hive.
std::unique_ptr<Node> parse(const QByteArray &bytes, ParseError *error);
QByteArray serialize(const Node &root, const QString &headerComment);

} // namespace KeyStoreFormat
