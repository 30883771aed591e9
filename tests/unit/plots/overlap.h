// Whether a drawing's labels collide: no two text boxes overlap (sharing
// an edge is no overlap), and every one stays on the page.
#pragma once

#include <gtest/gtest.h>

#include "plots/drawing.h"

inline testing::AssertionResult no_overlap(const plots::Drawing &d)
{
    const std::vector<plots::Rect> boxes = d.text_boxes();
    if (boxes.empty())
        return testing::AssertionFailure() << "no labels at all";
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const plots::Rect &a = boxes[i];
        if (a.x < -0.01 || a.y < -0.01 || a.right() > d.width() + 0.01 || a.bottom() > d.height() + 0.01)
            return testing::AssertionFailure() << "label " << i << " at (" << a.x << ", " << a.y << ", " << a.w
                                               << " x " << a.h << ") leaves the page";
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
            if (plots::overlap_area(a, boxes[j]) > 1e-6)
                return testing::AssertionFailure()
                       << "labels " << i << " and " << j << " overlap: (" << a.x << ", " << a.y << ", " << a.w
                       << " x " << a.h << ") and (" << boxes[j].x << ", " << boxes[j].y << ", " << boxes[j].w << " x "
                       << boxes[j].h << ")";
    }
    return testing::AssertionSuccess();
}
