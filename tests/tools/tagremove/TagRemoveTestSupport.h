#pragma once

// Tag-remove templates built in the tests, and the files they run on.

#include "tools/TemplateTestSupport.h"

#include "tools/core/RemoveTagsTemplate.h"

#include "tagmodel/mp3object/Mp3ObjectFixtures.h"

#include <QList>
#include <QPair>
#include <QString>

namespace tagremovetest {

// One field list: the switch and (code, include) items.
struct TFieldList {
    int Switch = 0;
    QList<QPair<QString, int>> Items;
};

// A template file: tagfields "alltags", the (kind name, include) items, then
// the four field lists; a null list is left out of the file.
struct TTemplateSpec {
    int AllTags = 0;
    QList<QPair<QString, int>> Kinds;
    TFieldList Lists[4];
    bool Missing[4] = {false, false, false, false};
};

inline TXMLTemplateType buildTemplate(const TTemplateSpec &spec)
{
    TXMLTemplateType doc = NewRemoveTagsTemplate();
    doc.SetId(QLatin1String(TXMLTemplateType::kTemplateId));
    doc.SetName(QStringLiteral("Test"));
    doc.SetVersion(QStringLiteral("1.1"));
    TXMLTagfieldsType tagfields = doc.GetTagfields();
    tagfields.SetAlltags(spec.AllTags);
    for (const auto &kind : spec.Kinds) {
        TXMLTagfieldType item = tagfields.Add();
        item.SetName(kind.first);
        item.SetInclude(kind.second);
    }
    for (int k = 0; k < 4; ++k) {
        TXMLRTWFieldListType list = doc.GetFieldList(quint8(k));
        list.SetSwitch(spec.Lists[k].Switch);
        for (const auto &field : spec.Lists[k].Items) {
            TXMLRTWFieldType item = list.Add();
            item.SetName(field.first);
            item.SetInclude(field.second);
        }
    }
    return doc;
}

// The bytes of buildTemplate, with the left-out lists removed.
inline QByteArray templateBytes(const TTemplateSpec &spec)
{
    QByteArray bytes = buildTemplate(spec).ToBytes();
    const char *names[4] = {"id31fields", "id32fields", "lyrics3fields", "oggfields"};
    for (int k = 0; k < 4; ++k) {
        if (!spec.Missing[k])
            continue;
        const QByteArray open = QByteArray("<") + names[k];
        const QByteArray close = QByteArray("</") + names[k] + ">";
        const qsizetype from = bytes.indexOf(open);
        qsizetype to = bytes.indexOf(close, from);
        to = to < 0 ? bytes.indexOf("/>", from) + 2 : to + close.size();
        bytes.remove(from, to - from);
    }
    return bytes;
}

// A specific-kinds template: only the given kind ticked, with "Specified" codes.
inline TTemplateSpec onlyCodes(const char *kindName, int kind, const QStringList &codes)
{
    TTemplateSpec spec;
    spec.Kinds = {{QString::fromLatin1(kindName), 1}};
    for (const QString &code : codes)
        spec.Lists[kind].Items.append({code, 1});
    return spec;
}

} // namespace tagremovetest
