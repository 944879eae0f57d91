// The real settings tree through the editor's windows: a settings file written and read back by the
// codec, every section of its navigation tree selected in turn, each showing its page with a control
// for every member.
#include "PageSession.h"

#include "ssh2/tallowin/codec/PellmarSettings.h"
#include "ssh2/tallowin/evaluator/MemberMapEvaluator.h"
#include "ssh2/tallowin/model/SettingsRoot.h"
#include "ssh2/tallowin/pages/WindowErrors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace {

void VisitItems(HWND tree, HTREEITEM item, std::vector<HTREEITEM>& items)
{
    for (; item; item = TreeView_GetNextSibling(tree, item)) {
        items.push_back(item);
        VisitItems(tree, TreeView_GetChild(tree, item), items);
    }
}

Evaluator* EvaluatorOf(HWND tree, HTREEITEM item)
{
    TVITEMA data{};
    data.mask = TVIF_PARAM;
    data.hItem = item;
    TreeView_GetItem(tree, &data);
    return reinterpret_cast<Evaluator*>(data.lParam);
}

// Every member of a record has its control; inline records are checked as part of their page.
void ExpectControls(MemberMapEvaluator& record, const std::string& path)
{
    for (auto& [name, member] : record.GetMemberMap().Index()) {
        SCOPED_TRACE(path + "." + WideAnsi(name));
        if (member.IsPrimitive()) {
            EXPECT_NE(member.m_control, nullptr);
            EXPECT_TRUE(IsChild(record.m_hwnd, member.m_control));
        } else if (member.m_kind == KindNested && member.m_inline) {
            auto* nested = dynamic_cast<MemberMapEvaluator*>(member.m_nested);
            ASSERT_NE(nested, nullptr);
            EXPECT_EQ(member.m_control, nested->m_hwnd);
            ExpectControls(*nested, path + "." + WideAnsi(name));
        } else if (member.m_kind == KindNested && !member.m_nested->HasOwnWindow()) {
            EXPECT_NE(member.m_nested->m_hwnd, nullptr);
        }
    }
}

TEST(SettingsTreePages, EverySectionOfARealFileShowsItsPage)
{
    std::random_device random;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tallowin-pages-" + std::to_string(random()));
    std::filesystem::create_directories(dir);
    const cpstring file = AnsiText((dir / "settings.zmk").string());
    {
        PellmarSettings written(true);
        ASSERT_TRUE(written.Save(KvLib::WindowsPath(file)));
    }
    PellmarSettings settings(true);
    ASSERT_TRUE(settings.Load(KvLib::WindowsPath(file)));
    SettingsRoot tree;
    ASSERT_TRUE(settings.GetSettings(tree));

    pagetest::WithPages(tree, {[&](RootWindow& window) {
        std::vector<HTREEITEM> items;
        VisitItems(window.m_navigationTree, TreeView_GetRoot(window.m_navigationTree), items);
        EXPECT_GE(items.size(), 10u);
        for (HTREEITEM item : items) {
            Evaluator* page = EvaluatorOf(window.m_navigationTree, item);
            ASSERT_NE(page, nullptr);
            SCOPED_TRACE(std::string(page->m_subtitle));
            TreeView_SelectItem(window.m_navigationTree, item);
            pagetest::Pump();
            EXPECT_EQ(window.m_currentPage, page);
            EXPECT_TRUE(IsWindowVisible(page->m_hwnd));
            if (auto* record = dynamic_cast<MemberMapEvaluator*>(page)) {
                ExpectControls(*record, std::string(page->m_subtitle));
                // The content fits the scroll range and the label column is set.
                EXPECT_GT(record->m_labelWidth, 30);
            }
        }
    }});
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

} // namespace
