#pragma once

#include "editor/callflowlayout.h"
#include "settings/installation.h"

#include <QByteArray>
#include <QString>

namespace ivr {

// The colours of a call-flow picture, shared by the SVG text and the painted picture.
struct CallFlowColours
{
    static constexpr const char* background = "#ffffff";
    static constexpr const char* heading = "#1f2d3d";
    static constexpr const char* rootFill = "#1f4e79";
    static constexpr const char* rootText = "#ffffff";
    static constexpr const char* menuFill = "#eaf2fb";
    static constexpr const char* noDialFill = "#fff4e0";
    static constexpr const char* border = "#5b7fa6";
    static constexpr const char* noDialBorder = "#d08a1c";
    static constexpr const char* text = "#1f2d3d";
    static constexpr const char* secondaryText = "#4a5a6a";
    static constexpr const char* edge = "#8a9aaa";
    static constexpr const char* badgeFill = "#1f4e79";
    static constexpr const char* badgeText = "#ffffff";
};

// Font families tried in order, so that Chinese captions find a font with their characters.
QString callFlowFontFamilies();

// The words of the picture in the user's language, titled with the library's name.
CallFlowTexts callFlowTexts(const Installation& installation, const QString& libraryName);

// The picture as a standalone SVG document (UTF-8).
QByteArray callFlowSvg(const CallFlowLayout& layout);

} // namespace ivr
