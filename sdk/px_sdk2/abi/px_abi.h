// The host boundary, as both sides see it.
//
// This folder is the whole vocabulary the plug-ins and a host share: the plain records and
// entry shapes (px_records.h), the request and callback codes with the tags saying who calls
// each one and when (px_codes.h), the rules both sides apply to the same values (px_rules.h),
// an enum pin's choices parser (px_choices.h), how default texts read (px_default_text.h),
// a value pin's value from text and in its member (px_pin_values.h),
// the host-supplied clock hook (px_clock_hook.h) and, for code that calls Windows, its
// header (px_windows.h). It is header-only, depends on
// nothing but the standard library (and on Windows its header), compiles alone under C++17
// and C++20, and is the target px_abi. The framework (sdk/px_sdk2) builds its classes on it;
// the reference host includes nothing else of the framework: nothing here names its classes.
// Add a code, record or shared rule here, never as a private copy on one side.
#pragma once

#include "px_choices.h"
#include "px_clock_hook.h"
#include "px_codes.h"
#include "px_default_text.h"
#include "px_pin_values.h"
#include "px_records.h"
#include "px_rules.h"
