// The scopes around windows that keep the main window inactive.
#include <gtest/gtest.h>

#include <QWidget>
#include <QWindow>

#include "common/eventcodes.h"
#include "tests/tools/toolsfixture.h"
#include "tools/modalscopes.h"

namespace {

class ModalScopes : public ToolsTest {
protected:
    // The object pointer is the vector given to AddListener, so that vector must live until the
    // matching RemoveListener call.
    static void Record(void* object, const cmcEvRec& event) { static_cast<std::vector<int>*>(object)->push_back(event.code); }
};

TEST_F(ModalScopes, ModalWindowScopeCounts) {
    EXPECT_EQ(env->ModalWindowCount(), 0);
    {
        ModalWindowScope outer;
        EXPECT_EQ(env->ModalWindowCount(), 1);
        {
            // The scopes are counted, not flagged: the count goes 0, 1, 2, 1, 0, so the end of the
            // inner scope leaves the outer one in force.
            ModalWindowScope inner;
            EXPECT_EQ(env->ModalWindowCount(), 2);
        }
        EXPECT_EQ(env->ModalWindowCount(), 1);
    }
    EXPECT_EQ(env->ModalWindowCount(), 0);
}

TEST_F(ModalScopes, InactiveMainScopeDisablesAndRestores) {
    QWidget main_form, mch, other;
    env->View.MainForm = &main_form;
    env->View.MchWindowForm = &mch;
    std::vector<int> events;
    hub.AddListener(&ModalScopes::Record, &events);
    {
        auto adjust = std::make_unique<QWidget>();
        env->View.AdjustWindowForm = adjust.get();
        InactiveMainScope scope;
        EXPECT_FALSE(main_form.isEnabled());
        EXPECT_FALSE(mch.isEnabled());
        EXPECT_FALSE(adjust->isEnabled());
        // This window is not entered in env->View, so the scope leaves it alone.
        EXPECT_TRUE(other.isEnabled());
        EXPECT_EQ(env->ModalWindowCount(), 1);
        adjust.reset();  // a window that goes meanwhile is simply left out
        // The z-order event belongs to the end of the scope: none has come by here, and exactly
        // one is there after the closing brace.
        EXPECT_TRUE(events.empty());
    }
    EXPECT_TRUE(main_form.isEnabled());
    EXPECT_TRUE(mch.isEnabled());
    EXPECT_EQ(env->ModalWindowCount(), 0);
    EXPECT_EQ(events, std::vector<int>{ev::RestoreMchZOrder});
    hub.RemoveListener(&ModalScopes::Record, &events);
}

TEST_F(ModalScopes, UsableWindowIsTransientForTheMainForm) {
    QWidget main_form;
    env->View.MainForm = &main_form;
    QWidget preview;
    MakeTransientForMainForm(&preview);
    // The transient parent is a property of the QWindow, so the call must have created the native
    // window handle.
    ASSERT_NE(preview.windowHandle(), nullptr);
    EXPECT_EQ(preview.windowHandle()->transientParent(), main_form.windowHandle());
    // Disabling a widget disables its children too, so a preview parented to the main form would
    // become unusable with it.
    EXPECT_EQ(preview.parentWidget(), nullptr);
    InactiveMainScope scope;
    EXPECT_TRUE(preview.isEnabled());
}

}  // namespace
