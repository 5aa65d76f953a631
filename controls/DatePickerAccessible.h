#pragma once

// Lets assistive technology see a date picker as a spin box whose value is the date shown.
// Installed once, when the first picker is made.
void InstallDatePickerAccessibility();
