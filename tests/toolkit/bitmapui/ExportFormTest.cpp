// The export framing and value forms a component class declares in its schema.
#include <gtest/gtest.h>

#include "ToolkitTest.h"
#include "platform/io/XmlDocument.h"
#include "toolkit/bitmapui/ComponentSchema.h"
#include "toolkit/bitmapui/HxComponent.h"

namespace halvern::bitmapui {
namespace {

using platform::Value;

// Blanks before each attribute, a colour in hexadecimal, a flag as text in the record.
class Caption : public HxComponent {
public:
    // The schema is a local static, built on the first call and then shared by all instances. The
    // attributes color and border both use the field color, and bold and wrap both use bold, so
    // one value can be compared in two written forms.
    static const ComponentSchema& classSchema() {
        static const auto schema =
            ComponentSchemaOf<Caption>("Caption", &HxComponent::classSchema())
                .create([](const LayoutContext&) { return std::make_shared<Caption>(); })
                .field("color", &Caption::color)
                .field("bold", &Caption::bold)
                .spacing(ComponentSchema::Spacing::BlankBefore)
                .attribute("color", AttributeKind::Color, &Caption::color, {.layout = LayoutText::Hex})
                .attribute("border", AttributeKind::Color, &Caption::color,
                           {.layout = LayoutText::Hex, .record = RecordValue::Text})
                .attribute("bold", AttributeKind::Flag, &Caption::bold, {.record = RecordValue::Text})
                .attribute("wrap", AttributeKind::Flag, &Caption::bold);
        return schema;
    }
    // The exports are called on an object, and this override is what leads them to the
    // declarations of its own class. A subclass without it would answer with its base's schema.
    const ComponentSchema& schema() const override { return classSchema(); }
    std::int32_t color = 0x1a2b;
    bool bold = true;
};

// No common attributes in the layout element, no "Class" in the record, a second key for
// one value, exported under another element name, closed as a pair.
class Strip : public HxComponent {
public:
    // Reading stores file in data at step 1 and then hands x to setX at step 2. The skinId is a
    // record key only and repeats data, so it has nothing to read back. The element gets a closing
    // tag although it has no body.
    static const ComponentSchema& classSchema() {
        static const auto schema = ComponentSchemaOf<Strip>("Strip", &HxComponent::classSchema())
                                       .create([](const LayoutContext&) { return std::make_shared<Strip>(); })
                                       .withoutCommonXml()
                                       .withoutClassKey()
                                       .exportAs("Band")
                                       .emptyPair()
                                       .attribute("file", AttributeKind::Text, &Strip::data, 1, &Strip::data)
                                       .recordKey("skinId", AttributeKind::Text, &Strip::data)
                                       .attribute("x", AttributeKind::Number, &Strip::x, 2, &Strip::setX);
        return schema;
    }
    const ComponentSchema& schema() const override { return classSchema(); }
};

// A body the class writes itself.
class Grid : public HxComponent {
public:
    // The rows attribute has a getter and no setter, so it is written but has no place to be read
    // into. The common values are left out of the record only; the layout element keeps them.
    static const ComponentSchema& classSchema() {
        static const auto schema = ComponentSchemaOf<Grid>("Grid", &HxComponent::classSchema())
                                       .create([](const LayoutContext&) { return std::make_shared<Grid>(); })
                                       .withoutCommonJson()
                                       .spacing(ComponentSchema::Spacing::BlankBefore)
                                       .exportBody()
                                       .attribute("rows", AttributeKind::Uint32, [](const Grid&) { return 2; });
        return schema;
    }
    const ComponentSchema& schema() const override { return classSchema(); }
    // Put between the opening and the closing tag as it stands, so it has to bring its own
    // indentation and line end.
    std::string exportBody() const override { return "    <TR text='a' />\n"; }
    platform::ValueList exportList() const override { return {Value("a")}; }
};

// No element of its own: written as its base.
class HoverCaption : public Caption {
public:
    static const ComponentSchema& classSchema() {
        // Declares neither a create function nor attributes. The element name, the class key and
        // the values all come from the base schema passed here.
        static const auto schema = ComponentSchemaOf<HoverCaption>("HoverCaption", &Caption::classSchema());
        return schema;
    }
    const ComponentSchema& schema() const override { return classSchema(); }
};

// Read and written as its base's element, built as itself.
class MovingStrip : public Strip {
public:
    static const ComponentSchema& classSchema() {
        // The create function makes the object a MovingStrip, while elementOf keeps Strip's
        // written form, down to the export name Band and the missing common block.
        static const auto schema = ComponentSchemaOf<MovingStrip>("MovingStrip", &Strip::classSchema())
                                       .create([](const LayoutContext&) { return std::make_shared<MovingStrip>(); })
                                       .elementOf(Strip::classSchema());
        return schema;
    }
    const ComponentSchema& schema() const override { return classSchema(); }
};

// Attributes declared in the order of the layout export and read in the order of their
// steps: one on its own, a pair read together, one read but never written, one written only
// when it has a value, and a common attribute among the class's own.
class Ledger : public HxComponent {
public:
    // The order of the calls is the order of writing: b, name, a, w, h, note. The step numbers
    // give the order of reading: hidden (1), a and the bare step (2), b (3), then w with h (4).
    // Moving a call therefore changes the exported text, while changing a number changes when a
    // value is read.
    static const ComponentSchema& classSchema() {
        using L = Ledger;
        static const auto schema =
            ComponentSchemaOf<Ledger>("Ledger", &HxComponent::classSchema())
                .create([](const LayoutContext&) { return std::make_shared<Ledger>(); })
                .spacing(ComponentSchema::Spacing::BlankBefore)
                .withoutCommonXml()
                .attribute("b", AttributeKind::Text, &L::b, 3, [](L& l, const Value& v) { l.read(l.b, v.toString(), "b"); })
                .commonAttribute("name", ExportIn::Layout)
                .attribute("a", AttributeKind::Uint32, &L::a, 2, &L::a)
                .attributes(4, {{"w", AttributeKind::Uint32, &L::w}, {"h", AttributeKind::Int32, &L::h}},
                            [](L& l, const platform::ValueList& v, const LayoutContext&) {
                                // The list holds the pair's values in the order they are declared
                                // in, w first and then h. Both arrive in one call, so the log gets
                                // one entry for the two.
                                l.w = AttributeText::uint32(v[0]);
                                l.h = AttributeText::int32(v[1]);
                                l.order += "wh";
                            })
                .attribute("hidden", AttributeKind::Text, &L::hidden, 1,
                           [](L& l, const Value& v) { l.read(l.hidden, v.toString(), "hidden"); }, {.in = ExportIn::None})
                .attribute("note", AttributeKind::Text, [](const L& l) { return l.note.empty() ? Value() : Value(l.note); },
                           {.optional = true})
                .step(2, [](L& l, const LayoutContext&) { l.order += "step"; });
        return schema;
    }
    const ComponentSchema& schema() const override { return classSchema(); }
    // Stores the value and appends its name to order, which makes the reading order visible to the
    // test. The attribute a is set directly and leaves no trace there.
    void read(std::string& field, std::string value, const char* name) {
        field = std::move(value);
        order += name;
    }
    std::string order, b, hidden, note;
    std::uint32_t a = 0, w = 0;
    std::int32_t h = 0;
};

TEST(ExportForm, StepsInTheirOrderAndExportsInTheDeclarationOrder) {
    const auto document = platform::XmlDocument::parse("<Ledger name='n' b='x' a='-1' w='4' h='-2' hidden='h'/>");
    auto ledger = std::make_shared<Ledger>();
    ledger->setName("n");
    Ledger::classSchema().read(*ledger, LayoutContext{document.root(), nullptr, "", ""});
    // The log joins hidden, step, b and wh, from steps 1 to 4, although hidden stands last in the
    // element.
    EXPECT_EQ(ledger->order, "hiddenstepbwh");
    EXPECT_EQ(ledger->a, 0xffffffffu);  // a 32-bit unsigned read of -1
    // The left-out note leaves one blank.
    EXPECT_EQ(ledger->parseToXML(), "<Ledger b='x' name='n' a='4294967295' w='4' h='-2' />\n");
    // The value of hidden was read but appears in neither export, and the empty note has no key at
    // all rather than an empty one.
    EXPECT_EQ(testing::recordText(ledger->parseToJson()),
              testing::recordText(R"({"Class": "Ledger", "name": "n", "relx": "", "rely": "", "x": 0, "y": 0,
                                      "moveAction": 0, "b": "x", "a": 4294967295, "w": 4, "h": -2})"));
    ledger->note = "y";
    EXPECT_EQ(ledger->parseToXML(), "<Ledger b='x' name='n' a='4294967295' w='4' h='-2' note='y'/>\n");
    EXPECT_EQ(ledger->parseToJson().at("note"), Value("y"));
}

TEST(ExportForm, SubclassesExportAsTheirBaseElement) {
    auto hover = std::make_shared<HoverCaption>();
    // A search from position 0 that must return 0 tests only how the text begins.
    EXPECT_EQ(hover->parseToXML().rfind("<Caption  name=''", 0), 0u) << hover->parseToXML();
    // The same two fields in both forms: 0x1a2b is 6699, so color is that number and border the
    // hexadecimal text, and the flag is the text 1 for bold but a number for wrap.
    EXPECT_EQ(testing::recordText(hover->parseToJson()),
              testing::recordText(R"({"Class": "Caption", "name": "", "relx": "", "rely": "", "x": 0, "y": 0,
                                      "moveAction": 0, "color": 6699, "border": "0x1a2b", "bold": "1", "wrap": 1})"));

    const auto document = platform::XmlDocument::parse("<MovingStrip file='m.png' x='3'/>");
    const LayoutContext context{document.root(), nullptr, "", ""};
    // Building and filling are separate calls: create gives an object of the right type, which the
    // cast checks, and read then sets its attributes from the same context.
    const auto built = MovingStrip::classSchema().create(context);
    ASSERT_TRUE(std::dynamic_pointer_cast<MovingStrip>(built));
    MovingStrip::classSchema().read(*built, context);
    EXPECT_EQ(built->parseToXML(), "<Band file='m.png' x='3' ></Band>\n");
}

TEST(ExportForm, LayoutFramingAndValueForms) {
    auto caption = std::make_shared<Caption>();
    caption->setName("c");
    caption->setX(3);
    // With BlankBefore each attribute has its blank in front, so none stands before the closing
    // slash, and the common block has a double blank on either side. Strip, which sets no spacing,
    // has the blank after its last attribute instead.
    EXPECT_EQ(caption->parseToXML(),
              "<Caption  name='c' relx='' rely='' x='3' y='0' moveAction='0'  color='0x1a2b' border='0x1a2b' "
              "bold='1' wrap='1'/>\n");
    // The text form of -1 is a plain -1, not a hexadecimal one, and a false flag is written as 0
    // rather than left out.
    caption->color = -1;
    caption->bold = false;
    EXPECT_EQ(testing::recordText(caption->parseToJson()),
              testing::recordText(R"({"Class": "Caption", "name": "c", "relx": "", "rely": "", "x": 3, "y": 0,
                                      "moveAction": 0, "color": -1, "border": "-1", "bold": "0", "wrap": 0})"));
}

TEST(ExportForm, CommonBlockClassKeyAndElementNameAreDeclared) {
    auto strip = std::make_shared<Strip>();
    strip->data = "skins/a.png";
    strip->setName("s");
    strip->setX(12.5);
    // The name is set but missing here, because the common block is left out. The value of x
    // appears only because Strip declares it itself.
    EXPECT_EQ(strip->parseToXML(), "<Band file='skins/a.png' x='12.5' ></Band>\n");
    // The record keeps the common keys.
    EXPECT_EQ(testing::recordText(strip->parseToJson()),
              testing::recordText(R"({"name": "s", "relx": "", "rely": "", "x": 12.5, "y": 0, "moveAction": 0,
                                      "skinId": "skins/a.png", "file": "skins/a.png"})"));

    // Read back through the same declarations (x through its member-function setter).
    const auto document = platform::XmlDocument::parse(strip->parseToXML());
    // A fresh object, so the values checked below can only come from the exported text.
    auto back = std::make_shared<Strip>();
    Strip::classSchema().read(*back, LayoutContext{document.root(), nullptr, "", ""});
    EXPECT_EQ(back->data, Value("skins/a.png"));
    EXPECT_EQ(back->x(), 12.5);
}

TEST(ExportForm, BodyComesFromTheClass) {
    auto grid = std::make_shared<Grid>();
    // The common values stand in the element but not in the record, the reverse of Strip. The list
    // from exportList appears in the record as uiList.
    EXPECT_EQ(grid->parseToXML(),
              "<Grid  name='' relx='' rely='' x='0' y='0' moveAction='0'  rows='2'>\n    <TR text='a' />\n</Grid>\n");
    EXPECT_EQ(testing::recordText(grid->parseToJson()),
              testing::recordText(R"({"Class": "Grid", "rows": 2, "uiList": ["a"]})"));
}

}  // namespace
}  // namespace halvern::bitmapui
