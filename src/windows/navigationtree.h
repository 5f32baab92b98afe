/*
 * Paints a tree's branch lines and expand boxes by hand and hides the selection colours while the
 * tree lacks focus. The constructor saves the palette's active highlight colours before its
 * showSelection call overwrites them; the focus handlers then switch between the saved colours and
 * the plain ones. Branches are drawn row by row inside the rectangle Qt passes, one indentation
 * step per level.
 */
#pragma once

#include "platform/colors.h"

#include <QPainter>
#include <QTreeWidget>

// The tree draws its dotted lines and boxed expand buttons itself: the
// desktop style we run under draws arrows and no lines at all.
class NavigationTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit NavigationTree(QWidget *parent) : QTreeWidget(parent)
    {
        m_highlight = palette().color(QPalette::Active, QPalette::Highlight);
        m_highlightedText = palette().color(QPalette::Active, QPalette::HighlightedText);
        showSelection(false);
    }

protected:
    // The selection shows only while the tree has the focus.
    void focusInEvent(QFocusEvent *event) override
    {
        QTreeWidget::focusInEvent(event);
        showSelection(true);
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        QTreeWidget::focusOutEvent(event);
        showSelection(false);
    }

    void drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const override
    {
        const int indent = indentation();
        if (indent <= 0)
            return;
        painter->save();
        painter->setPen(QPen(platform::toQColor(LineColour), 1, Qt::DotLine));

        const auto hasNextSibling = [](const QModelIndex &i) { return i.sibling(i.row() + 1, 0).isValid(); };
        // The row's own column sits just before the item.
        const int ownLeft = rect.right() + 1 - indent;
        // With indent 20 and a rect spanning x 0 to 39, ownLeft is 20 and midX 30; the stub
        // towards the item ends at 38.
        const int midX = ownLeft + indent / 2;
        const int midY = rect.top() + rect.height() / 2;
        // Only the first top-level row has nothing above it, so its line starts at midY; a last
        // sibling's line ends there.
        const bool linkedAbove = index.row() > 0 || index.parent().isValid();
        painter->drawLine(midX, linkedAbove ? rect.top() : midY, midX, hasNextSibling(index) ? rect.bottom() : midY);
        painter->drawLine(midX, midY, ownLeft + indent - 2, midY);

        // Ancestors that have later siblings carry a line through this row.
        int left = ownLeft - indent;
        for (QModelIndex a = index.parent(); a.isValid() && left >= rect.left(); a = a.parent(), left -= indent)
            if (hasNextSibling(a))
                painter->drawLine(left + indent / 2, rect.top(), left + indent / 2, rect.bottom());

        if (model()->hasChildren(index)) {
            const QRect box(midX - 4, midY - 4, 8, 8);
            painter->setPen(QPen(palette().color(QPalette::Mid), 1));
            // Filled after the lines are drawn, so the box covers their crossing.
            painter->fillRect(box, palette().color(QPalette::Base));
            painter->drawRect(box);
            painter->setPen(QPen(palette().color(QPalette::Text), 1));
            painter->drawLine(midX - 2, midY, midX + 2, midY);
            // A collapsed row gets the upright stroke too, turning the minus into a plus.
            if (!isExpanded(index))
                painter->drawLine(midX, midY - 2, midX, midY + 2);
        }
        painter->restore();
    }

private:
    static constexpr platform::TColor LineColour = 0x00C8D0D4;

    void showSelection(bool shown)
    {
        QPalette pal = palette();
        // Hiding paints a selected row in the active base and text colours; the selection itself
        // stays.
        pal.setColor(QPalette::Highlight, shown ? m_highlight : pal.color(QPalette::Active, QPalette::Base));
        pal.setColor(QPalette::HighlightedText,
                     shown ? m_highlightedText : pal.color(QPalette::Active, QPalette::Text));
        setPalette(pal);
    }

    QColor m_highlight;
    QColor m_highlightedText;
};
