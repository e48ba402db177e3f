/*
 * Gives tests a host activity that keeps calls and toasts in memory for comparison, and runs
 * interface-thread tasks at once on the caller's thread.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/platform/Platform.h"

/// A host activity that writes down every call as "method(arg, arg)", in order.
class RecordingHost : public engine::HostActivity {
public:
    std::vector<std::string> calls;
    std::vector<std::string> toasts;

    void call(const std::string& method, const std::vector<engine::BoxedArg>& args) override {
        std::string line = method + "(";
        for (size_t i = 0; i < args.size(); ++i) {
            if (i) line += ", ";
            // A variant holds one alternative, so at most one of these tests matches. Strings get
            // quotes, which keeps the text "3" apart from the number 3.
            if (auto* n = std::get_if<int>(&args[i])) line += std::to_string(*n);
            if (auto* b = std::get_if<bool>(&args[i])) line += *b ? "true" : "false";
            if (auto* s = std::get_if<std::string>(&args[i])) line += '"' + *s + '"';
        }
        calls.push_back(line + ")");
    }
    void runOnUiThread(std::function<void()> task) override { task(); }
    void showToast(const std::string& text, int length) override {
        // A toast "hi" of length 1 is kept as "hi/1".
        toasts.push_back(text + "/" + std::to_string(length));
    }
};
