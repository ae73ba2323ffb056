/*
 * Turns a shared ChoiceMenu into Qt menu actions. AddChoiceItems adds one checkable action per
 * item to an exclusive group and checks the current one. AddChoiceSubmenu puts the choice under a
 * titled submenu: it adds the items at once, or, when the choice has a make function, fills the
 * submenu the first time it opens. Each action's lambda holds a copy of the shared_ptr, so the
 * choice stays alive while those connections last.
 */
#include "qt/choice_menu.h"

#include <QActionGroup>
#include <QMenu>

#include "qt/qstring_units.h"

namespace marvek {

void AddChoiceItems(QMenu& menu, std::shared_ptr<const ChoiceMenu> choice) {
    if (!choice) return;
    auto* group = new QActionGroup(&menu);
    group->setExclusive(true);
    // Without a current function the index is items.size(), which matches no item, so nothing is
    // checked.
    const std::size_t current = choice->current ? choice->current() : choice->items.size();
    for (std::size_t i = 0; i < choice->items.size(); ++i) {
        QAction* a = menu.addAction(ToQString(choice->items[i]));
        a->setCheckable(true);
        a->setChecked(i == current);
        group->addAction(a);
        QObject::connect(a, &QAction::triggered, &menu, [choice, i] {
            if (choice->choose) choice->choose(i);
        });
    }
}

void AddChoiceSubmenu(QMenu& menu, std::shared_ptr<const ChoiceMenu> choice) {
    if (!choice) return;
    QMenu* sub = menu.addMenu(ToQString(choice->title));
    sub->menuAction()->setEnabled(!choice->enabled || choice->enabled());
    if (!choice->make) {
        AddChoiceItems(*sub, std::move(choice));
        return;
    }
    // Made when the submenu opens, not when the context menu does.
    QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, choice] {
        // The submenu is filled only while empty, so opening it again does not add the lines a
        // second time.
        if (!sub->isEmpty()) return;
        const ChoiceMenu::Lines lines = choice->make();
        for (std::size_t i = 0; i < lines.items.size(); ++i) {
            QAction* a = sub->addAction(ToQString(lines.items[i]));
            a->setEnabled(lines.choosable);
            QObject::connect(a, &QAction::triggered, sub, [choice, i] {
                if (choice->choose) choice->choose(i);
            });
        }
    });
}

}  // namespace marvek
