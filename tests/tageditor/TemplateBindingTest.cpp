/*
 * Checks the layer that maps a template file to typed objects: a root with a list of tabs and a
 * list of fields. The tests write bytes to a file, load it with LoadDTETemplate and read through
 * the wrappers, or change the wrappers and compare the bytes made from their document. Loading
 * reports files that are malformed or have the wrong root, while a bad number only fails when its
 * getter is called. Lists check their index and throw EListError.
 */
#include "TemplateTestSupport.h"

#include "foundation/core/ListErrors.h"

namespace {

class TemplateBinding : public tetest::TemplateFiles {};

} // namespace

TEST_F(TemplateBinding, TheBuiltInDefaultIsTheShippedFileAndReadsAsThreeTabsAnd42Fields)
{
    const QByteArray builtIn = BuiltInDTETemplate();
    // Checked first, as the comparisons below would say little about an empty text.
    ASSERT_FALSE(builtIn.isEmpty());
    // The built-in text has to equal two files byte for byte, the one in the resources folder and
    // the one in the source tree. Editing the default means changing all of them together.
    EXPECT_EQ(zvtest::readAll(AppFolders::resourcesFolder() + QStringLiteral("/dte.xml")), builtIn);
    EXPECT_EQ(zvtest::readAll(zvtest::dataPath(QStringLiteral("../../resources/dte.xml"))), builtIn);
    // The declaration, then the tree on one line; both lines end with CR LF.
    EXPECT_TRUE(builtIn.startsWith(
        "<?xml version=\"1.0\"?>\r\n<DTETemplate description=\"\" id=\"#zvdtetemplate\">"));
    EXPECT_TRUE(builtIn.endsWith("</DTETemplate>\r\n"));
    // Two line feeds and two CR LF pairs together prove that no line feed stands alone.
    EXPECT_EQ(builtIn.count('\n'), 2);
    EXPECT_EQ(builtIn.count("\r\n"), 2);

    const TXMLDTETemplateType root = LoadDTETemplate(write(builtIn));
    EXPECT_EQ(root.Id(), QStringLiteral("#zvdtetemplate"));
    EXPECT_EQ(root.Description(), QString());
    EXPECT_EQ(root.Version(), QString());
    const QList<TXMLTabType> tabs = root.Tabs().Items();
    ASSERT_EQ(tabs.size(), 3);
    const std::pair<const char *, int> expectedTabs[] = {
        {"General", 1}, {"Pictures", 2}, {"Ungrouped Fields", 3}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tabs[i].Name(), QString::fromLatin1(expectedTabs[i].first));
        EXPECT_EQ(tabs[i].Id(), expectedTabs[i].second);
    }
    const TXMLFieldsType fields = root.Fields();
    ASSERT_EQ(fields.Count(), 42);
    // Indexed by the tab ids 1 to 3. The expected 13 + 1 + 28 make up all 42 fields, so nothing is
    // left for index 0.
    int perTab[4] = {};
    for (const TXMLFieldType &field : fields.Items()) {
        EXPECT_EQ(field.InUse(), 1);
        ++perTab[field.Tab()];
    }
    EXPECT_EQ(perTab[1], 13);
    EXPECT_EQ(perTab[2], 1);
    EXPECT_EQ(perTab[3], 28);
    const TXMLFieldType encodingDate = fields.Item(24);
    EXPECT_EQ(encodingDate.ControlName(), QStringLiteral("TENCD"));
    EXPECT_EQ(encodingDate.DisplayName(), QStringLiteral("Encoding Date"));
    EXPECT_EQ(encodingDate.Type(), 5);
    EXPECT_EQ(encodingDate.Order(), 10);
    EXPECT_EQ(fields.Item(13).ControlName(), QStringLiteral("TPIC"));
    EXPECT_EQ(fields.Item(13).Type(), 8);
    // Items count from 0, so 41 is the last valid index for 42 fields.
    EXPECT_THROW(fields.Item(42), EListError);
}

TEST_F(TemplateBinding, UnusableFilesGiveTypedErrors)
{
    const struct {
        const char *label;
        QByteArray bytes;
        ETemplateError::Kind kind;
        const char *message;
    } cases[] = {
        {"not well-formed", "<?xml version=\"1.0\"?>\r\n<DTETemplate><tabs></DTETemplate>\r\n",
         ETemplateError::Kind::Parse, "(line 2, column"},
        {"another root", tetest::templateFile("<Foo><tabs/><fields/></Foo>"), ETemplateError::Kind::Interface,
         "Interface not supported"},
        {"empty file", QByteArray(), ETemplateError::Kind::Parse, "template"},
    };
    for (const auto &c : cases) {
        const QString path = write(c.bytes);
        try {
            LoadDTETemplate(path);
            // Records the failure without leaving the test, so the remaining rows still run.
            ADD_FAILURE() << c.label << ": loaded";
        } catch (const ETemplateError &e) {
            EXPECT_EQ(e.kind(), c.kind) << c.label;
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.message))) << c.label << ": " << e.what();
            // Only for parse errors is the message also expected to name the file.
            if (c.kind == ETemplateError::Kind::Parse) {
                EXPECT_TRUE(e.message().contains(path)) << c.label << ": " << e.what();
            }
        }
    }
    try {
        // A file that does not exist gives the same kind of error as one that cannot be parsed.
        LoadDTETemplate(m_dir.filePath(QStringLiteral("missing.xml")));
        ADD_FAILURE() << "a missing file loaded";
    } catch (const ETemplateError &e) {
        EXPECT_EQ(e.kind(), ETemplateError::Kind::Parse);
        EXPECT_TRUE(e.message().contains(QStringLiteral("missing.xml"))) << e.what();
    }
}

TEST_F(TemplateBinding, WholeNumbersThatAreNotNumbersFailWithTheConversionText)
{
    // Loading succeeds although several numbers are unusable, since the attributes are converted
    // when they are read.
    const TXMLDTETemplateType root = LoadDTETemplate(write(
        tetest::templateFile("<DTETemplate><tabs><tab name=\"A\" id=\"x\"/><tab name=\"B\"/></tabs><fields>"
                             "<field ControlName=\"TART\" Type=\"x\" Order=\"\" InUse=\" 1 \" "
                             "Tab=\"-1\"/></fields></DTETemplate>")));
    const TXMLFieldType field = root.Fields().Item(0);
    // An attribute that is present but no number, even an empty one, is reported as a String; one
    // that is absent is reported as Null.
    const QString fromText = QStringLiteral("Could not convert variant of type (String) into type (Integer)");
    const QString fromNothing =
        QStringLiteral("Could not convert variant of type (Null) into type (Integer)");
    // The lambdas put off each getter until the loop's try block. They hold field and root by
    // reference, so both have to live as long as the table.
    const struct {
        const char *label;
        std::function<int()> read;
        QString message;
    } cases[] = {
        {"Type=\"x\"", [&] { return field.Type(); }, fromText},
        {"Order=\"\"", [&] { return field.Order(); }, fromText},
        {"tab id=\"x\"", [&] { return root.Tabs().Item(0).Id(); }, fromText},
        {"tab without id", [&] { return root.Tabs().Item(1).Id(); }, fromNothing},
    };
    for (const auto &c : cases) {
        try {
            c.read();
            ADD_FAILURE() << c.label << ": converted";
        } catch (const ETemplateError &e) {
            EXPECT_EQ(e.kind(), ETemplateError::Kind::Conversion) << c.label;
            EXPECT_TRUE(e.message().startsWith(c.message)) << c.label << ": " << e.what();
        }
    }
    // Blanks around a number are accepted, so " 1 " reads as 1, and a negative value is valid too.
    EXPECT_EQ(field.InUse(), 1);
    EXPECT_EQ(field.Tab(), -1);
    // Absent texts read as empty.
    EXPECT_EQ(field.DisplayName(), QString());
    EXPECT_EQ(root.Description(), QString());
    EXPECT_EQ(root.Version(), QString());
}

TEST_F(TemplateBinding, ListsThatAreMissingReadEmptyAndGrowInOrder)
{
    const QString path = write(tetest::templateFile("<DTETemplate id=\"#zvdtetemplate\"/>"));
    TXMLDTETemplateType root = LoadDTETemplate(path);
    EXPECT_EQ(root.Tabs().Count(), 0);
    EXPECT_EQ(root.Fields().Count(), 0);
    TXMLFieldsType fields = root.Fields();
    // Adds to a list that the file does not have yet; the first Add brings its element into the
    // document.
    for (const char *code : {"A", "B", "C"})
        fields.Add().SetControlName(QString::fromLatin1(code));
    fields.Delete(1);
    // Deleting B left A and C at 0 and 1, so index 2 is now past the end.
    EXPECT_THROW(fields.Delete(2), EListError);
    root.SetVersion(QStringLiteral("1.3"));
    // The tabs element is created only here, after the fields, and so follows them in the expected
    // bytes. Counting the tabs earlier added nothing to the document.
    TXMLTabType tab = root.Tabs().Add();
    tab.SetName(QStringLiteral("T"));
    tab.SetId(-1);
    // Attributes in the order first set; new items last in their list.
    const QByteArray bytes = DTETemplateFileBytes(root.OwnerDocument());
    EXPECT_EQ(
        bytes,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<DTETemplate id=\"#zvdtetemplate\" version=\"1.3\"><fields><field ControlName=\"A\"/>"
        "<field ControlName=\"C\"/></fields><tabs><tab name=\"T\" id=\"-1\"/></tabs></DTETemplate>\r\n");
}

TEST_F(TemplateBinding, ANewTemplateKeepsTabsBeforeFields)
{
    TXMLDTETemplateType root = NewDTETemplate();
    root.SetDescription(QStringLiteral("d"));
    root.SetId(QStringLiteral("#zvdtetemplate"));
    // Fields are filled before tabs on purpose. Unlike in the loaded template above, the order of
    // the calls does not decide the order of the two lists.
    root.Fields().Add().SetControlName(QStringLiteral("TART"));
    root.Tabs().Add().SetId(1);
    EXPECT_EQ(
        DTETemplateFileBytes(root.OwnerDocument()),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<DTETemplate description=\"d\" id=\"#zvdtetemplate\">"
        "<tabs><tab id=\"1\"/></tabs><fields><field ControlName=\"TART\"/></fields></DTETemplate>\r\n");
}
