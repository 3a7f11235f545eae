/*
 * Keeps 32-bit integers in a QList and checks each incoming value against the optional range
 * before storing it. Add goes through Insert, AddList and ReadProperties go through Add, while Put
 * and Assign make the check themselves. The sorted flag is only the caller's word: no method here
 * sets it or restores the order after a change, yet IndexOf relies on it to choose Find's binary
 * search.
 */
#include "IntegerList.h"

#include <algorithm>

using ComponentStream::Value;

void TIntegerList::CheckRange(qint32 value) const
{
    if (!IsPermitted(value))
        throw EOutOfRange(m_min, m_max);
}

// With 2, 5, 5, 5, 9 a search for 5 hits index 2 first. Under dupAccept it goes on to the left and
// ends at index 1; otherwise low becomes 2, above high, which ends the loop there. A search for 6
// ends with low at 4, in front of the 9. An empty list gives false and index 0.
bool TIntegerList::Find(qint32 value, int &index) const
{
    int low = 0;
    int high = GetCount() - 1;
    bool found = false;
    while (low <= high) {
        const int mid = (low + high) / 2;
        if (m_values[mid] < value) {
            low = mid + 1;
        } else {
            high = mid - 1;
            if (m_values[mid] == value) {
                found = true;
                if (m_duplicates != dupAccept)
                    low = mid;
            }
        }
    }
    index = low;
    return found;
}

qint32 TIntegerList::Get(int index) const
{
    CheckListIndex(index, GetCount());
    return m_values[index];
}

void TIntegerList::Put(int index, qint32 value)
{
    CheckListIndex(index, GetCount());
    CheckRange(value);
    m_values[index] = value;
}

void TIntegerList::Sort()
{
    if (!m_sorted && GetCount() > 1)
        std::sort(m_values.begin(), m_values.end());
}

int TIntegerList::Add(qint32 value)
{
    const int index = GetCount();
    Insert(index, value);
    return index;
}

void TIntegerList::AddList(const TIntegerList &other)
{
    // Checked first, and copied, so that adding a list to itself doubles it once.
    const QList<qint32> incoming = other.m_values;
    // The whole batch is checked before the first Add, so one refused value leaves the list as it
    // was.
    for (qint32 value : incoming)
        CheckRange(value);
    for (qint32 value : incoming)
        Add(value);
}

void TIntegerList::Clear()
{
    m_values.clear();
}

void TIntegerList::Delete(int index)
{
    CheckListIndex(index, GetCount());
    m_values.removeAt(index);
}

void TIntegerList::Exchange(int index1, int index2)
{
    CheckListIndex(index1, GetCount());
    CheckListIndex(index2, GetCount());
    std::swap(m_values[index1], m_values[index2]);
}

int TIntegerList::IndexOf(qint32 value) const
{
    if (m_sorted) {
        int index = -1;
        return Find(value, index) ? index : -1;
    }
    return int(m_values.indexOf(value));
}

void TIntegerList::Insert(int index, qint32 value)
{
    // The end itself is a valid place to insert.
    if (index < 0 || index > GetCount())
        throw EListError::indexOutOfBounds(index);
    CheckRange(value);
    m_values.insert(index, value);
}

void TIntegerList::Move(int curIndex, int newIndex)
{
    // Equal indexes return before the bounds checks, so that call never throws. Otherwise newIndex
    // is the final position: moving 0 to 2 turns 7, 8, 9 into 8, 9, 7.
    if (curIndex == newIndex)
        return;
    CheckListIndex(newIndex, GetCount());
    CheckListIndex(curIndex, GetCount());
    m_values.move(curIndex, newIndex);
}

void TIntegerList::Assign(const TIntegerList &source)
{
    if (&source == this)
        return;
    for (qint32 value : source.m_values)
        CheckRange(value);
    m_values = source.m_values;
}

void TIntegerList::WriteProperties(ComponentStream::PropertyList &out, const QString &prefix,
                                   Ancestor ancestorKind, const TIntegerList *ancestor) const
{
    if (m_min != 0)
        out.push_back({prefix + QStringLiteral("Min"), Value::integer(m_min)});
    if (m_max != 0)
        out.push_back({prefix + QStringLiteral("Max"), Value::integer(m_max)});
    bool store = false;
    switch (ancestorKind) {
    case Ancestor::IntegerList:
        // A null ancestor counts as different. An empty list that differs from its ancestor is
        // still written, since ReadProperties keeps the present values when the entry is missing.
        store = !ancestor || !Equals(*ancestor);
        break;
    case Ancestor::OtherKind:
        store = true;
        break;
    case Ancestor::None:
        store = GetCount() > 0;
        break;
    }
    if (!store)
        return;
    std::vector<Value> items;
    items.reserve(size_t(GetCount()));
    for (qint32 v : m_values)
        items.push_back(Value::integer(v));
    out.push_back({prefix + QStringLiteral("Integers"), Value::list(std::move(items))});
}

void TIntegerList::ReadProperties(const ComponentStream::PropertyList &in, const QString &prefix)
{
    auto readInt = [](const Value &value, const QString &name) -> qint32 {
        const auto v = value.toInteger();
        if (!v || *v < INT32_MIN || *v > INT32_MAX)
            throw ComponentStream::Error(QStringLiteral("Invalid property value: %1").arg(name));
        return qint32(*v);
    };
    // Changes go into a copy that replaces this list only at the end, so a throw midway leaves it
    // untouched. Min and Max come first because the Add calls below check against the new range.
    TIntegerList result = *this;
    if (const Value *v = ComponentStream::findProperty(in, prefix + QStringLiteral("Min")))
        result.m_min = readInt(*v, prefix + QStringLiteral("Min"));
    if (const Value *v = ComponentStream::findProperty(in, prefix + QStringLiteral("Max")))
        result.m_max = readInt(*v, prefix + QStringLiteral("Max"));
    if (const Value *v = ComponentStream::findProperty(in, prefix + QStringLiteral("Integers"))) {
        if (v->kind() != ComponentStream::ValueKind::List)
            throw ComponentStream::Error(QStringLiteral("Invalid property value: %1Integers").arg(prefix));
        result.Clear();
        for (const Value &item : v->listValues())
            result.Add(readInt(item, prefix + QStringLiteral("Integers")));
    }
    *this = result;
}
