// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <string>
#include <vector>

#include "page_tables.h"

class QGroupBox;
class QWidget;

namespace quillwright::window {

struct BuiltPages {
    std::vector<QGroupBox*> frames;
    std::map<std::string, QWidget*, std::less<>> controls;  // every control by name
    std::vector<std::vector<QWidget*>> focusOrder;          // per page, in Tab order
};

// Creates the five page frames and their controls on `parent`, from the page tables.
BuiltPages buildPages(QWidget* parent);

}  // namespace quillwright::window
