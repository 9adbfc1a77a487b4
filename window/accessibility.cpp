// SPDX-License-Identifier: MIT
#include "accessibility.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QLabel>
#include <QMenu>
#include <QTabBar>

#include "input_widgets.h"

namespace quillwright::window {

namespace {

QList<QWidget*> announcedChildren(const QWidget* parent)
{
    QList<QWidget*> children;
    for (QObject* object : parent->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child && !child->isWindow() && !qobject_cast<Rule*>(child) &&
            !qobject_cast<QMenu*>(child))
            children << child;
    }
    return children;
}

// A frame or dialog whose decorative rules stay out of the tree.
class UndecoratedAccessible : public QAccessibleWidget {
public:
    UndecoratedAccessible(QWidget* widget, QAccessible::Role role, const QString& name = {})
        : QAccessibleWidget(widget, role, name)
    {}

    int childCount() const override { return static_cast<int>(announcedChildren(widget()).size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> children = announcedChildren(widget());
        if (index < 0 || index >= children.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(children.at(index));
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        const QList<QWidget*> children = announcedChildren(widget());
        return static_cast<int>(children.indexOf(qobject_cast<QWidget*>(child->object())));
    }
};

// Qt names a combo box after its current text on some desktops, which makes every drop-down
// here "No"; the caption is its name, the text its value.
class ChoiceBoxAccessible : public QAccessibleWidget {
public:
    explicit ChoiceBoxAccessible(ChoiceBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    ChoiceBox* box() const { return static_cast<ChoiceBox*>(widget()); }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return box()->currentText();
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        state.expandable = true;
        state.expanded = box()->isListOpen();
        return state;
    }

    // The list first, then the edit part, as Qt's own combo box orders them.
    int childCount() const override { return 2; }

    QAccessibleInterface* child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(box()->view());
        if (index == 1)
            return QAccessible::queryAccessibleInterface(box()->lineEdit());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (child && child->object() == box()->lineEdit())
            return 1;
        if (child && child->object() == box()->view())
            return 0;
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        QAccessibleInterface* edit = child(1);
        return edit && edit->rect().contains(x, y) ? edit : nullptr;
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        if (action != showMenuAction()) {
            QAccessibleWidget::doAction(action);
        } else if (box()->isListOpen()) {
            box()->hidePopup();
        } else {
            box()->showPopup();
        }
    }
};

class RuleAccessible : public QAccessibleWidget {
public:
    explicit RuleAccessible(QWidget* rule) : QAccessibleWidget(rule, QAccessible::Separator) {}

    QString text(QAccessible::Text) const override { return {}; }
};

QAccessibleInterface* makeInterface(const QString& className, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (className == QLatin1String(ChoiceBox::staticMetaObject.className()))
        return new ChoiceBoxAccessible(static_cast<ChoiceBox*>(widget));
    if (className == QLatin1String(PageFrame::staticMetaObject.className()))
        return new UndecoratedAccessible(widget, QAccessible::Grouping,
                                         static_cast<PageFrame*>(widget)->title());
    if (className == QLatin1String(Rule::staticMetaObject.className()))
        return new RuleAccessible(widget);
    return nullptr;
}

// "Length (in seconds):" names the box "Length (in seconds)"; "What the file looks like:
// (click create file to view)" names it "What the file looks like" and keeps the rest as a
// description.
std::pair<QString, QString> splitCaption(const QString& caption)
{
    const qsizetype colon = caption.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return {caption.trimmed(), {}};
    return {caption.left(colon).trimmed(), caption.mid(colon + 1).trimmed()};
}

}  // namespace

QAccessibleInterface* undecoratedInterface(QWidget* widget, QAccessible::Role role)
{
    return new UndecoratedAccessible(widget, role);
}

void installAccessibleInterfaces()
{
    static const bool installed = [] {
        QAccessible::installFactory(makeInterface);
        return true;
    }();
    (void)installed;
}

void labelInput(QWidget* input, QLabel* caption, QLabel* hint)
{
    QString name;
    QStringList description;
    if (caption) {
        caption->setBuddy(input);
        auto [captionName, rest] = splitCaption(caption->text());
        name = captionName;
        if (!rest.isEmpty())
            description << rest;
    }
    if (hint)
        description << hint->text().simplified();
    const QString said = description.join(QLatin1Char(' '));
    if (!name.isEmpty())
        input->setAccessibleName(name);
    input->setAccessibleDescription(said);
    // The edit part of a drop-down is what a screen reader meets when it reads the box's text.
    if (auto* box = qobject_cast<QComboBox*>(input); box && box->lineEdit()) {
        box->lineEdit()->setAccessibleName(name);
        box->lineEdit()->setAccessibleDescription(said);
    }
}

void announcePageChange(QTabBar* pages)
{
    QAccessibleEvent event(pages, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void announceOutcome(QWidget* source, const QString& outcome)
{
    // Sends the change also when the text is the same: a second Create File is news too.
    source->setAccessibleDescription(outcome);
}

}  // namespace quillwright::window
