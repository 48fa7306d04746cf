#pragma once

#include <QByteArray>

namespace ivr::test {

// The day menu of a library's settings (model 0's template) grown to 1 + 10 + 100 menus with
// prompts and 200 keys below them (311 menus), in place of the menus it had.
enum class GeneratedChoices
{
    // Every menu waits for a key or an extension number; the keys below transfer: the set of a
    // busy exchange.
    Transfers,
    // Menus and keys go through every operation of the day menu in turn, some without a prompt
    // or without any operation, and every third menu has no-dial handling.
    EveryOperation
};

QByteArray withGeneratedDayMenu(const QByteArray& settings,
                                GeneratedChoices choices = GeneratedChoices::Transfers);

} // namespace ivr::test
