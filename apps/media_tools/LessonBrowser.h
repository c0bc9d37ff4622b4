#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ScreenDemo.h"

namespace halvern::bitmapui {
class HxBitmapNumber;
class HxCharacter;
class HxImageBox;
class HxList;
class HxSelecter;
class HxTable;
class HxVBox;
}  // namespace halvern::bitmapui

namespace media_tools {

class CharacterTurner;
class PictureServer;
class ScoreCounter;

// Fills the lesson browser the way a client does: the grades into the selecter (choosing
// one refills the units and the lessons), the units of the grade with the topics of the
// chosen unit as a sub-list, the lesson rows with "event:" links (a click logs the lesson
// and highlights its row), the grade's pictures from the local server, the score counting
// up and the guide walking round the eight directions.
class LessonBrowser : public ScreenDemo {
public:
    static const std::vector<std::string>& fields();

    LessonBrowser(const hx_layout::LayoutHost& host, const PictureServer& server);
    ~LessonBrowser() override;
    void start() override;
    bool ready() const override;

private:
    void showGrade(std::size_t grade);
    void showUnit(std::size_t unit);
    void fillLessons();
    void openLesson(const std::string& id);

    std::shared_ptr<halvern::bitmapui::HxSelecter> gradePicker_;
    std::shared_ptr<halvern::bitmapui::HxVBox> unitBox_;
    std::shared_ptr<halvern::bitmapui::HxTable> lessonTable_;
    std::vector<std::shared_ptr<halvern::bitmapui::HxImageBox>> pictures_;
    std::shared_ptr<halvern::bitmapui::HxBitmapNumber> score_;
    std::shared_ptr<halvern::bitmapui::HxCharacter> guide_;
    std::shared_ptr<halvern::bitmapui::HxList> unitList_;
    std::shared_ptr<halvern::bitmapui::HxList> topicList_;
    const PictureServer& server_;
    std::unique_ptr<ScoreCounter> scoreCounter_;
    std::unique_ptr<CharacterTurner> turner_;
    std::size_t grade_ = 0;
    std::string openedLesson_;
};

}  // namespace media_tools
