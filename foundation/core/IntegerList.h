#pragma once

#include "ListErrors.h"

#include "platform/ComponentStream.h"

#include <QList>
#include <QString>

// A list of 32-bit integers with an optional permitted range, sorting and binary
// search; it stores itself in the component stream of forms and playlist stores.
class TIntegerList {
public:
    enum TDuplicates { dupIgnore = 0, dupAccept = 1, dupError = 2 };

    TIntegerList() = default;
    virtual ~TIntegerList() = default;
    TIntegerList(const TIntegerList &other) = default;
    TIntegerList &operator=(const TIntegerList &other) = default;

    // Binary search in ascending values. True when found; index is then that of the
    // first of several equal values with dupAccept, otherwise of the one met first;
    // when not found, the position that keeps the order on insertion.
    virtual bool Find(qint32 value, int &index) const;
    virtual qint32 Get(int index) const;
    virtual void Put(int index, qint32 value);
    // Ascending, unless the caller declared the list Sorted already.
    virtual void Sort();
    // Appends whatever Sorted and Duplicates say; returns the new index.
    virtual int Add(qint32 value);
    // All values of other, or none when one is out of this list's range.
    virtual void AddList(const TIntegerList &other);
    virtual void Clear();
    virtual void Delete(int index);
    virtual void Exchange(int index1, int index2);
    // Binary search when Sorted, else the first index from 0; -1 when absent.
    virtual int IndexOf(qint32 value) const;
    virtual void Insert(int index, qint32 value);
    virtual void Move(int curIndex, int newIndex);

    // The values of source; the range, Sorted and Duplicates of this list stay.
    // All or nothing: a value outside this list's range leaves the list as it was.
    void Assign(const TIntegerList &source);

    int GetCount() const { return int(m_values.size()); }
    int Count() const { return GetCount(); }
    bool Equals(const TIntegerList &other) const { return m_values == other.m_values; }
    qint32 operator[](int index) const { return Get(index); }
    const QList<qint32> &values() const { return m_values; }

    TDuplicates Duplicates() const { return m_duplicates; }
    void SetDuplicates(TDuplicates value) { m_duplicates = value; }
    qint32 Min() const { return m_min; }
    void SetMin(qint32 value) { m_min = value; }
    qint32 Max() const { return m_max; }
    void SetMax(qint32 value) { m_max = value; }
    bool Sorted() const { return m_sorted; }
    void SetSorted(bool value) { m_sorted = value; }

    // Any value when Min equals Max, else Min..Max.
    bool IsPermitted(qint32 value) const { return m_min == m_max || (value >= m_min && value <= m_max); }

    // Stored properties "Min", "Max" (when not 0) and "Integers" (list of integers),
    // named with the owner's prefix (a sub-object's path such as "PlayOrder.").
    // "Integers" is written when the ancestor is an integer list whose values
    // differ, when it is of another kind, or, without one, when the list is not empty.
    enum class Ancestor { None, IntegerList, OtherKind };
    void WriteProperties(ComponentStream::PropertyList &out, const QString &prefix = QString(),
                         Ancestor ancestorKind = Ancestor::None,
                         const TIntegerList *ancestor = nullptr) const;
    // Reads the properties of that prefix that are present. "Integers" replaces the
    // values; a value outside the range or a malformed entry throws and leaves the
    // list unchanged.
    void ReadProperties(const ComponentStream::PropertyList &in, const QString &prefix = QString());

private:
    void CheckRange(qint32 value) const;

    QList<qint32> m_values;
    TDuplicates m_duplicates = dupIgnore;
    qint32 m_min = 0;
    qint32 m_max = 0;
    bool m_sorted = false;
};
