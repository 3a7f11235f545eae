/*
 * Checks a list of 32-bit integers that guards its positions and, once a range is set, its values.
 * A bad position raises EListError and a value outside Min to Max raises EOutOfRange; the tests
 * then compare the contents to show that the refused call changed nothing. Sorted order is
 * declared by the caller: SetSorted makes IndexOf search by halving, and SetDuplicates decides
 * which of several equal values Find reports. The stream tests write the list as component
 * properties and read it back.
 */
#include "QtPrinters.h"

#include "foundation/core/IntegerList.h"

#include <gtest/gtest.h>

namespace {

TIntegerList listOf(std::initializer_list<qint32> values)
{
    TIntegerList list;
    for (qint32 v : values)
        list.Add(v);
    return list;
}

QList<qint32> valuesOf(const TIntegerList &list)
{
    return list.values();
}

} // namespace

TEST(IntegerListTest, ANewListAcceptsAnyValue)
{
    TIntegerList list;
    // With no range set, both ends of the 32-bit range are accepted. Add returns the position of
    // the new value.
    EXPECT_EQ(list.Add(INT32_MIN), 0);
    EXPECT_EQ(list.Add(INT32_MAX), 1);
    EXPECT_EQ(list.Add(0), 2);
    EXPECT_EQ(list.GetCount(), 3);
}

TEST(IntegerListTest, RangeErrorNamesTheRangeAndChangesNothing)
{
    TIntegerList list;
    list.SetMin(1);
    list.SetMax(10);
    list.Add(5);
    // EXPECT_THROW would check only the type of the error, so the message is compared in a catch
    // block, and FAIL reports the case where nothing is thrown.
    try {
        list.Add(11);
        FAIL() << "no range error";
    } catch (const EOutOfRange &e) {
        EXPECT_EQ(e.message(), "Value must be within 1..10");
    }
    EXPECT_THROW(list.Insert(0, 0), EOutOfRange);
    EXPECT_THROW(list.Put(0, -3), EOutOfRange);
    EXPECT_EQ(valuesOf(list), QList<qint32>({5}));
    // Both ends belong to the range 1..10, so 10 and 1 are accepted.
    list.Put(0, 10);
    list.Insert(0, 1);
    EXPECT_EQ(valuesOf(list), QList<qint32>({1, 10}));
}

TEST(IntegerListTest, EveryIndexIsChecked)
{
    TIntegerList list = listOf({4, 5, 6});
    // Three values make 0 to 2 valid. Insert also takes 3, the end, so its first bad position is
    // 4.
    const std::function<void()> calls[] = {
        [&] { list.Get(3); },        [&] { list.Get(-1); },        [&] { list.Put(3, 1); },
        [&] { list.Delete(3); },     [&] { list.Exchange(0, 3); }, [&] { list.Exchange(-1, 0); },
        [&] { list.Move(3, 0); },    [&] { list.Move(0, 3); },     [&] { list.Insert(4, 1); },
        [&] { list.Insert(-1, 1); }, [&] { (void)list[7]; },
    };
    for (const auto &call : calls)
        EXPECT_THROW(call(), EListError);
    EXPECT_EQ(valuesOf(list), QList<qint32>({4, 5, 6}));
    try {
        list.Get(7);
    } catch (const EListError &e) {
        EXPECT_EQ(e.message(), "List index out of bounds (7)");
    }
    list.Insert(3, 7); // the end is a place to insert
    EXPECT_EQ(list.Get(3), 7);
}

TEST(IntegerListTest, EditingOperationsActAsListOperations)
{
    TIntegerList list = listOf({1, 2, 3, 4});
    list.Exchange(0, 3);
    EXPECT_EQ(valuesOf(list), QList<qint32>({4, 2, 3, 1}));
    // The target position counts after the removal: taking out the 4 leaves 2, 3, 1, and putting
    // it in at 2 gives 2, 3, 4, 1.
    list.Move(0, 2);
    EXPECT_EQ(valuesOf(list), QList<qint32>({2, 3, 4, 1}));
    list.Delete(1);
    EXPECT_EQ(valuesOf(list), QList<qint32>({2, 4, 1}));
    list.Insert(1, 9);
    EXPECT_EQ(valuesOf(list), QList<qint32>({2, 9, 4, 1}));
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(IntegerListTest, FindGivesFoundFlagAndPosition)
{
    struct Case {
        std::initializer_list<qint32> values;
        qint32 wanted;
        TIntegerList::TDuplicates duplicates;
        bool found;
        int index;
    };
    // With dupAccept the first of several equal values is reported, so five 5s give 0. With
    // dupIgnore the search stops at its first hit, the middle position 2. For a missing value the
    // index tells where it would go: 4 belongs at 2, and 8 belongs at 5, the end.
    const Case cases[] = {
        {{1, 3, 5, 5, 7}, 5, TIntegerList::dupAccept, true, 2},
        {{1, 3, 5, 5, 7}, 4, TIntegerList::dupAccept, false, 2},
        {{5, 5, 5, 5, 5}, 5, TIntegerList::dupAccept, true, 0},
        {{1, 3, 5, 5, 7}, 5, TIntegerList::dupIgnore, true, 2},
        {{5, 5, 5, 5, 5}, 5, TIntegerList::dupIgnore, true, 2}, // the one met first
        {{1, 3, 5, 5, 7}, 8, TIntegerList::dupIgnore, false, 5},
        {{1, 3, 5, 5, 7}, 0, TIntegerList::dupIgnore, false, 0},
        {{}, 1, TIntegerList::dupIgnore, false, 0},
    };
    for (const Case &c : cases) {
        TIntegerList list = listOf(c.values);
        // The values are listed in sorted order already, since Find relies on it and listOf does
        // not sort.
        list.SetDuplicates(c.duplicates);
        // No search can give -99, so a Find that leaves the index unset is noticed.
        int index = -99;
        EXPECT_EQ(list.Find(c.wanted, index), c.found) << c.wanted;
        EXPECT_EQ(index, c.index) << c.wanted;
    }
}

TEST(IntegerListTest, SortAndIndexOfFollowTheSortedDeclaration)
{
    TIntegerList list = listOf({9, -2, 7, 7, 0, 3});
    // This list is not declared sorted, so it is scanned from the start and the first of the two
    // 7s is reported.
    EXPECT_EQ(list.IndexOf(7), 2);
    EXPECT_EQ(list.IndexOf(42), -1);
    list.Sort();
    EXPECT_EQ(valuesOf(list), QList<qint32>({-2, 0, 3, 7, 7, 9}));

    TIntegerList declared = listOf({9, 1, 5});
    declared.SetSorted(true);
    declared.Sort(); // the caller said it is sorted: nothing happens
    EXPECT_EQ(valuesOf(declared), QList<qint32>({9, 1, 5}));
    // The search looks at the 1 in the middle, then at the 5 on its right, and ends without
    // reaching the 9 at position 0. The 5 is found because it lies on that path.
    EXPECT_EQ(declared.IndexOf(9), -1); // the halving search misses it
    EXPECT_EQ(declared.IndexOf(5), 2);
}

TEST(IntegerListTest, AssignCopiesValuesButNotTheRange)
{
    TIntegerList source = listOf({2, 4, 6});
    source.SetMin(-100);
    source.SetMax(100);
    source.SetSorted(true);
    TIntegerList target;
    target.SetMin(1);
    target.SetMax(10);
    target.Add(3);
    target.Assign(source);
    // Equals holds although the ranges and the sorted flag differ, so it compares values only. The
    // target keeps its own range and flag.
    EXPECT_TRUE(target.Equals(source));
    EXPECT_EQ(target.Min(), 1);
    EXPECT_EQ(target.Max(), 10);
    EXPECT_FALSE(target.Sorted());

    source.Add(50); // outside the target's range: error, and the target keeps its values
    EXPECT_THROW(target.Assign(source), EOutOfRange);
    EXPECT_EQ(valuesOf(target), QList<qint32>({2, 4, 6}));
    EXPECT_THROW(target.AddList(source), EOutOfRange);
    EXPECT_EQ(valuesOf(target), QList<qint32>({2, 4, 6}));

    // Assigning a list to itself must not empty it before its values are read.
    target.Assign(target);
    EXPECT_EQ(valuesOf(target), QList<qint32>({2, 4, 6}));
    // Only the three values present at the start are added, although the list being read is the
    // one that grows.
    target.AddList(target);
    EXPECT_EQ(valuesOf(target), QList<qint32>({2, 4, 6, 2, 4, 6}));
}

TEST(IntegerListTest, EqualsComparesCountAndValues)
{
    EXPECT_TRUE(listOf({}).Equals(listOf({})));
    EXPECT_TRUE(listOf({1, 2}).Equals(listOf({1, 2})));
    EXPECT_FALSE(listOf({1, 2}).Equals(listOf({2, 1})));
    EXPECT_FALSE(listOf({1, 2}).Equals(listOf({1, 2, 3})));
}

TEST(IntegerListStreamTest, WritesOnlyWhatTheRulesAsk)
{
    using ComponentStream::PropertyList;
    using Anc = TIntegerList::Ancestor;
    auto names = [](const PropertyList &props) {
        QStringList out;
        for (const auto &p : props)
            out << p.name;
        return out;
    };
    TIntegerList empty;
    TIntegerList full = listOf({3, 1});
    TIntegerList ranged;
    ranged.SetMin(-5);
    ranged.SetMax(5);
    struct Case {
        const char *what;
        const TIntegerList *list;
        Anc kind;
        const TIntegerList *ancestor;
        QStringList expected;
    };
    // A separate object with equal values, so the "same as ancestor" row passes only if contents
    // are compared and not addresses.
    TIntegerList same = listOf({3, 1});
    // Without an ancestor, the values are written only if there are some. With one, they are
    // written when they differ, even if the list is empty, since nothing else would record that
    // the ancestor's values were removed. An ancestor of another kind offers nothing to compare,
    // so the empty list is written too.
    const Case cases[] = {
        {"empty, no ancestor", &empty, Anc::None, nullptr, {}},
        {"filled, no ancestor", &full, Anc::None, nullptr, {"Integers"}},
        {"range only", &ranged, Anc::None, nullptr, {"Min", "Max"}},
        {"same as ancestor", &full, Anc::IntegerList, &same, {}},
        {"differs from ancestor", &full, Anc::IntegerList, &empty, {"Integers"}},
        {"empty, ancestor differs", &empty, Anc::IntegerList, &full, {"Integers"}},
        {"ancestor of another kind", &empty, Anc::OtherKind, nullptr, {"Integers"}},
    };
    for (const Case &c : cases) {
        PropertyList props;
        c.list->WriteProperties(props, QString(), c.kind, c.ancestor);
        EXPECT_EQ(names(props), c.expected) << c.what;
    }
}

TEST(IntegerListStreamTest, RoundTripsThroughAComponentStream)
{
    TIntegerList list = listOf({-70000, 0, 12, 300, INT32_MAX});
    list.SetMin(INT32_MIN);
    list.SetMax(INT32_MAX);
    ComponentStream::Component root;
    root.className = "TPlaylist";
    root.name = "Playlist1";
    // The prefix goes in front of the property names, so ReadProperties below has to be given the
    // same one.
    list.WriteProperties(root.properties, "PlayOrder.");
    const QByteArray bytes = ComponentStream::writeStream(root);
    const ComponentStream::Component back = ComponentStream::readStream(bytes);

    TIntegerList read;
    // This value must disappear, which shows that reading replaces the contents and does not
    // append to them.
    read.Add(99);
    read.ReadProperties(back.properties, "PlayOrder.");
    EXPECT_TRUE(read.Equals(list));
    EXPECT_EQ(read.Min(), INT32_MIN);
    EXPECT_EQ(read.Max(), INT32_MAX);
}

TEST(IntegerListStreamTest, ReadingChecksTheRangeAndLeavesTheListOnError)
{
    using ComponentStream::Value;
    // The incoming range 1..3 applies to the incoming values: 2 fits and 4 does not. The old 8
    // must remain, so the 2 may not be stored before the 4 is checked.
    ComponentStream::PropertyList props = {
        {"Min", Value::integer(1)},
        {"Max", Value::integer(3)},
        {"Integers", Value::list({Value::integer(2), Value::integer(4)})},
    };
    TIntegerList list = listOf({8});
    EXPECT_THROW(list.ReadProperties(props), EOutOfRange);
    EXPECT_EQ(valuesOf(list), QList<qint32>({8}));
    // Min is still 0, so the refused read has not left its new lower bound behind either.
    EXPECT_EQ(list.Min(), 0);

    // Content of the wrong form raises the stream's own error and not EOutOfRange: a text in place
    // of a number, and below it 2 to the power of 40, which does not fit into 32 bits.
    ComponentStream::PropertyList bad = {{"Integers", Value::list({Value::text("x")})}};
    EXPECT_THROW(list.ReadProperties(bad), ComponentStream::Error);
    ComponentStream::PropertyList tooBig = {{"Integers", Value::list({Value::integer(1ll << 40)})}};
    EXPECT_THROW(list.ReadProperties(tooBig), ComponentStream::Error);
    EXPECT_EQ(valuesOf(list), QList<qint32>({8}));
}
