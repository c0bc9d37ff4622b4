/*
 * Fills a lesson screen from a built-in catalogue and redraws parts of it as the user picks. A
 * chosen grade goes through showGrade, which refills units, topics, lessons and pictures; a chosen
 * unit refills the topics alone; a click on a lesson's link leads to openLesson, which redraws the
 * table with that row marked. grade_ and openedLesson_ are the state the redraws read, so they are
 * set first. Components missing from the layout stay null and are skipped, leaving the rest
 * working.
 */
#include "LessonBrowser.h"

#include "CharacterTurner.h"
#include "ScoreCounter.h"

#include <array>

#include "PictureServer.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"
#include "platform/core/Value.h"
#include "platform/display/TextEvent.h"
#include "toolkit/bitmapui/HxBitmapNumber.h"
#include "toolkit/bitmapui/HxCharacter.h"
#include "toolkit/bitmapui/HxImageBox.h"
#include "toolkit/bitmapui/HxList.h"
#include "toolkit/bitmapui/HxSelecter.h"
#include "toolkit/bitmapui/HxTable.h"
#include "toolkit/bitmapui/HxText.h"
#include "toolkit/bitmapui/HxVBox.h"

namespace media_tools {

namespace {

using platform::Value;
using platform::ValueList;

constexpr const char* kProgram = "hx-lessons";
// The opened lesson's row: marked and drawn in the highlight colour.
constexpr std::int32_t kHighlight = 0xFFD54F;
constexpr const char* kOpenedMark = "▶ ";

// The id travels through the row's link and comes back to openLesson, which takes the first match
// within the grade, so ids must be unique there. It is put into a quoted href as it stands and
// must not contain a quote.
struct Lesson {
    std::string id;
    std::string name;
    std::string teacher;
};
struct Unit {
    std::string name;
    std::vector<std::string> topics;
};
struct Grade {
    std::string name;
    std::vector<Unit> units;
    std::vector<Lesson> lessons;
    std::array<std::string, 3> pictures;  // on the picture server
};

// The catalogue a lesson server would send; built in for the demo.
const std::vector<Grade>& catalogue() {
    // Built on the first call and kept until the program ends, so references into it stay valid
    // between calls.
    static const std::vector<Grade> grades = {
        {"一年级",
         {{"认识数字", {"数一数", "比大小"}}, {"图形", {"圆形", "三角形", "正方形"}}},
         {{"g1-1", "数一数", "王老师"}, {"g1-2", "比大小", "王老师"}, {"g1-3", "认识图形", "李老师"}},
         {"photos/hills.png", "photos/lake.png", "photos/night.png"}},
        {"二年级",
         {{"加法与减法", {"进位加法", "退位减法"}}, {"时间", {"认识钟表", "时和分"}}},
         {{"g2-1", "进位加法", "张老师"}, {"g2-2", "退位减法", "张老师"}, {"g2-3", "认识钟表", "赵老师"},
          {"g2-4", "时和分", "赵老师"}},
         {"photos/dusk.png", "photos/hills.png", "photos/lake.png"}},
        {"三年级",
         {{"乘法", {"乘法口诀", "两位数乘法"}}, {"自然", {"植物的一生", "水的三态"}, }},
         {{"g3-1", "乘法口诀", "陈老师"}, {"g3-2", "两位数乘法", "陈老师"}, {"g3-3", "植物的一生", "刘老师"},
          {"g3-4", "水的三态", "刘老师"}, {"g3-5", "单元复习", "陈老师"}},
         {"photos/night.png", "photos/dusk.png", "photos/hills.png"}},
    };
    return grades;
}

template <class T>
std::shared_ptr<T> field(const hx_layout::LayoutHost& host, const std::string& name) {
    return layoutField<T>(host, name, kProgram);
}

std::shared_ptr<halvern::bitmapui::HxList> makeList(const std::string& name, std::uint32_t width) {
    auto list = std::make_shared<halvern::bitmapui::HxList>();
    list->setName(name);
    list->setFormat(width, 24, 0xFFFFFF, 0x3A6EA5, 1, 14);
    list->setSelectedColor(0x3A6EA5);
    return list;
}

}  // namespace

const std::vector<std::string>& LessonBrowser::fields() {
    // These are the names the constructor looks up; keep the two in step.
    static const std::vector<std::string> names = {"gradePicker", "unitBox", "lessonTable", "picture1",
                                                   "picture2",    "picture3", "score",      "guide"};
    return names;
}

LessonBrowser::LessonBrowser(const hx_layout::LayoutHost& host, const PictureServer& server) : server_(server) {
    gradePicker_ = field<halvern::bitmapui::HxSelecter>(host, "gradePicker");
    unitBox_ = field<halvern::bitmapui::HxVBox>(host, "unitBox");
    lessonTable_ = field<halvern::bitmapui::HxTable>(host, "lessonTable");
    // Only the boxes found are kept, so positions close up: without "picture2", the box "picture3"
    // takes index 1, and with it the grade's second picture and the number 2.
    for (const char* name : {"picture1", "picture2", "picture3"})
        if (auto box = field<halvern::bitmapui::HxImageBox>(host, name)) pictures_.push_back(std::move(box));
    score_ = field<halvern::bitmapui::HxBitmapNumber>(host, "score");
    guide_ = field<halvern::bitmapui::HxCharacter>(host, "guide");
}

LessonBrowser::~LessonBrowser() = default;

void LessonBrowser::start() {
    if (gradePicker_) {
        // The grade's index is stored as the entry's value, and the callback reads it back for
        // showGrade. The label serves only for display and the log.
        for (std::size_t i = 0; i < catalogue().size(); ++i) gradePicker_->addStuff(Value(catalogue()[i].name), Value(i));
        gradePicker_->setCallBack([this](const std::string& lable) {
            platform::trace(std::string("[") + kProgram + "] grade " + lable);
            showGrade(static_cast<std::size_t>(gradePicker_->value().toNumber()));
        });
        gradePicker_->setLableFormat(0x1A1A1A, 14, 18, 3);
        // Set by hand to match the showGrade(0) below, which does not touch the picker.
        gradePicker_->caption()->setText(catalogue().front().name);
        gradePicker_->caption()->autoGrow();
    }
    if (unitBox_) {
        unitList_ = makeList("unitList", 150);
        unitList_->addEventListener("select", [this](platform::Event&) {
            // A negative index means no row is selected; it is stopped before the cast would turn
            // it into a huge number.
            if (unitList_->index() >= 0) showUnit(static_cast<std::size_t>(unitList_->index()));
        });
        topicList_ = makeList("topicList", 150);
        unitBox_->addChild(unitList_);
        unitBox_->addChild(topicList_);
    }
    if (lessonTable_)
        lessonTable_->setTextListener([this](platform::Event& e) {
            // Copied out of the event, because the posted call runs after the event has been
            // delivered.
            const std::string id = static_cast<platform::TextEvent&>(e).text();
            // The row is redrawn after the click has been delivered, not under it.
            platform::EventLoop::get().post([this, id] { openLesson(id); });
        });
    // Comes after the lists are made: showGrade skips a null list, so an earlier call would leave
    // units and topics empty.
    showGrade(0);
    if (score_) scoreCounter_ = std::make_unique<ScoreCounter>(score_, 0, 10, 1000);
    if (guide_) turner_ = std::make_unique<CharacterTurner>(guide_, 1200);
}

// Looks at the pictures alone; with no picture boxes it is true at once.
bool LessonBrowser::ready() const { return picturesArrived(pictures_); }

void LessonBrowser::showGrade(std::size_t grade) {
    // An unknown index leaves the present grade on screen.
    if (grade >= catalogue().size()) return;
    grade_ = grade;
    // Cleared before fillLessons runs, so the new grade starts with no row marked.
    openedLesson_.clear();
    const Grade& g = catalogue()[grade];
    if (unitList_) {
        unitList_->removeAllStuff();
        for (const Unit& unit : g.units) {
            ValueList topics;
            for (const auto& topic : unit.topics) topics.emplace_back(topic);
            unitList_->addStuff(Value(unit.name), Value(std::move(topics)));
        }
        // Shows the first unit's topics without a click. It reads grade_, which is why that was
        // set above.
        showUnit(0);
    }
    fillLessons();
    for (std::size_t i = 0; i < pictures_.size(); ++i) {
        // The remainder keeps the index valid however many boxes there are: three boxes take
        // pictures 0, 1 and 2, and a fourth would start again at 0. The numbers shown count from
        // 1.
        pictures_[i]->setLogo(server_.url(g.pictures[i % g.pictures.size()]));
        pictures_[i]->setNum(static_cast<std::uint32_t>(i + 1));
    }
}

void LessonBrowser::showUnit(std::size_t unit) {
    const auto& units = catalogue()[grade_].units;
    // The index is checked against the current grade's units, so one that does not fit leaves the
    // topics as they are.
    if (!topicList_ || unit >= units.size()) return;
    topicList_->removeAllStuff();
    for (const auto& topic : units[unit].topics) topicList_->addStuff(Value("· " + topic), Value(topic));
}

// Rebuilds the whole table, since the mark and the colour are given when a row is added. After
// g2-3 is opened, its row alone gets the mark and the highlight; an empty openedLesson_ matches no
// row.
void LessonBrowser::fillLessons() {
    if (!lessonTable_) return;
    lessonTable_->clearTd();
    for (const Lesson& lesson : catalogue()[grade_].lessons) {
        const bool opened = lesson.id == openedLesson_;
        const std::string name = opened ? kOpenedMark + lesson.name : lesson.name;
        // The part after "event:" is what the listener in start() receives as text, so a click on
        // the row of g1-2 ends in openLesson("g1-2").
        lessonTable_->addTd(Value(ValueList{Value(name), Value(lesson.teacher),
                                            Value("<a href='event:" + lesson.id + "'>打开</a>")}),
                            "111", 0, 14, -1, opened ? kHighlight : 0xFFFFFF);
    }
    lessonTable_->formatTable();
}

void LessonBrowser::openLesson(const std::string& id) {
    // Searches the grade shown now, not the one clicked in. As the call is posted, the grade may
    // have changed in between; the id is then not found and is only logged, with no redraw.
    for (const Lesson& lesson : catalogue()[grade_].lessons) {
        if (lesson.id != id) continue;
        openedLesson_ = id;
        platform::trace(std::string("[") + kProgram + "] open lesson " + id + " " + lesson.name);
        fillLessons();
        return;
    }
    platform::trace(std::string("[") + kProgram + "] no lesson " + id);
}

}  // namespace media_tools
