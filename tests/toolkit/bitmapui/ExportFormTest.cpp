// The export framing and value forms a component class declares in its schema.
#include <gtest/gtest.h>

#include "toolkit/bitmapui/ComponentSchema.h"
#include "toolkit/bitmapui/HxComponent.h"

namespace halvern::bitmapui {
namespace {

using platform::Value;

// Blanks before each attribute, a colour in hexadecimal, a flag as text in the record.
class Caption : public HxComponent {
public:
    // The schema is a function-local static, built on the first call and then shared by all
    // captions. It links to the schema of HxComponent, which supplies common attributes such as
    // name and x. The attributes "color" and "border" read one field, as do "bold" and "wrap", so
    // that a test can compare two value forms of the same value.
    static const ComponentSchema& classSchema() {
        static const auto schema =
            ComponentSchemaOf<Caption>("Caption", &HxComponent::classSchema())
                .create([](const LayoutContext&) { return std::make_shared<Caption>(); })
                .field("color", &Caption::color)
                .field("bold", &Caption::bold)
                .spacing(ComponentSchema::Spacing::BlankBefore)
                .attribute("color", AttributeKind::Color, "color", {.layout = LayoutText::Hex})
                .attribute("border", AttributeKind::Color, "color",
                           {.layout = LayoutText::Hex, .record = RecordValue::Text})
                .attribute("bold", AttributeKind::Flag, "bold", {.record = RecordValue::Text})
                .attribute("wrap", AttributeKind::Flag, "bold");
        return schema;
    }
    // The override is what lets the inherited parseToXML() and parseToJson() find this class's
    // attributes through a base object.
    const ComponentSchema& schema() const override { return classSchema(); }
    std::int32_t color = 0x1a2b;
    bool bold = true;
};

// No common attributes in the layout element, no "Class" in the record, a second key for
// one value, exported under another element name, closed as a pair.
class Strip : public HxComponent {
public:
    // Both "file" and "skinId" read the inherited data field. The list given to exportXml() names
    // the attributes of the layout element, so "skinId" shows up in the record but not in the XML.
    static const ComponentSchema& classSchema() {
        static const auto schema = ComponentSchemaOf<Strip>("Strip", &HxComponent::classSchema())
                                       .create([](const LayoutContext&) { return std::make_shared<Strip>(); })
                                       .withoutCommonXml()
                                       .withoutClassKey()
                                       .exportAs("Band")
                                       .emptyPair()
                                       .attribute("file", AttributeKind::Text, "data")
                                       .exported("skinId", AttributeKind::Text, "data")
                                       .attribute("x", AttributeKind::Number, &Strip::x, &Strip::setX)
                                       .exportXml({"file", "x"});
        return schema;
    }
    const ComponentSchema& schema() const override { return classSchema(); }
};

// A body the class writes itself.
class Grid : public HxComponent {
public:
    // The rows attribute has a getter that returns 2 and a null setter, so it can be exported
    // without any field behind it.
    static const ComponentSchema& classSchema() {
        static const auto schema = ComponentSchemaOf<Grid>("Grid", &HxComponent::classSchema())
                                       .create([](const LayoutContext&) { return std::make_shared<Grid>(); })
                                       .withoutCommonJson()
                                       .spacing(ComponentSchema::Spacing::BlankBefore)
                                       .exportBody()
                                       .attribute("rows", AttributeKind::Uint32, [](const Grid&) { return 2; }, nullptr);
        return schema;
    }
    const ComponentSchema& schema() const override { return classSchema(); }
    // The text goes into the element as it stands, so it has to bring its own indentation,
    // escaping and final line break.
    std::string exportBody() const override { return "    <TR text='a' />\n"; }
    // The record does not parse the markup above; its "uiList" is filled from this list instead.
    platform::ValueList exportList() const override { return {Value("a")}; }
};

TEST(ExportForm, LayoutFramingAndValueForms) {
    auto caption = std::make_shared<Caption>();
    caption->setName("c");
    caption->setX(3);
    // With BlankBefore the blank belongs to the attribute, so the common block is set off by two
    // blanks on either side and nothing stands between the last attribute and the closing "/>".
    EXPECT_EQ(caption->parseToXML(),
              "<Caption  name='c' relx='' rely='' x='3' y='0' moveAction='0'  color='0x1a2b' border='0x1a2b' "
              "bold='1' wrap='1'/>\n");
    // The fields are changed directly after the first export, so the record below also shows that
    // values are read anew at export time.
    caption->color = -1;
    caption->bold = false;
    const platform::ValueMap record = caption->parseToJson();
    EXPECT_EQ(record.at("Class"), Value("Caption"));
    EXPECT_EQ(record.at("name"), Value("c"));
    EXPECT_EQ(record.at("color"), Value(-1));
    // Hex applies to the layout text alone. The record form Text turns the same -1 into decimal
    // text, where "color" keeps it a number.
    EXPECT_EQ(record.at("border"), Value("-1"));
    EXPECT_EQ(record.at("bold"), Value("0"));
    // Without a record form a flag is exported as the number 0 or 1, unlike "bold" above, which
    // gives the text "0".
    EXPECT_EQ(record.at("wrap"), Value(0));
}

TEST(ExportForm, CommonBlockClassKeyAndElementNameAreDeclared) {
    auto strip = std::make_shared<Strip>();
    strip->data = "skins/a.png";
    strip->setName("s");
    strip->setX(12.5);
    // The name is set but missing here because the common block is switched off for the XML. The
    // fraction in 12.5 survives, and emptyPair() writes a closing tag where a childless Caption
    // ends in "/>".
    EXPECT_EQ(strip->parseToXML(), "<Band file='skins/a.png' x='12.5' ></Band>\n");
    const platform::ValueMap record = strip->parseToJson();
    EXPECT_EQ(record.count("Class"), 0u);
    EXPECT_EQ(record.at("name"), Value("s"));  // the record keeps the common keys
    EXPECT_EQ(record.at("skinId"), Value("skins/a.png"));
    EXPECT_EQ(record.at("file"), Value("skins/a.png"));
}

TEST(ExportForm, BodyComesFromTheClass) {
    auto grid = std::make_shared<Grid>();
    // Common attributes are written even when empty, and the body starts on a new line between the
    // opening and closing tags.
    EXPECT_EQ(grid->parseToXML(),
              "<Grid  name='' relx='' rely='' x='0' y='0' moveAction='0'  rows='2'>\n    <TR text='a' />\n</Grid>\n");
    const platform::ValueMap record = grid->parseToJson();
    // This is the reverse of Strip: the layout element has the common attributes and the record
    // does not.
    EXPECT_EQ(record.count("name"), 0u);
    EXPECT_EQ(record.at("rows"), Value(2));
    EXPECT_EQ(record.at("uiList").asList(), platform::ValueList{Value("a")});
}

}  // namespace
}  // namespace halvern::bitmapui
