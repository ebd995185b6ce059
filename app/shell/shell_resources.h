#pragma once
// The pictures and documents the program ships among its resources (made at build time): the
// editions' logos, the program's icon, the manual and the guides.

#include <QImage>

#include <memory>
#include <string>

namespace trov::app {

// The logo of the fragment-geometry edition, of the multi-pattern edition, and the icon.
constexpr const char* kDtrovLogo = "dtrov_logo.png";
constexpr const char* kZentrovLogo = "zentrov_logo.png";
constexpr const char* kProgramIcon = "trov_icon.png";

// The picture of that name in the resource folder; a null image when it is missing.
std::shared_ptr<const QImage> ResourcePicture(const std::string& name);
// The full path of a document in the resource folder ("Tutorial.pdf", "QG1.pdf" ...).
std::string ResourceDocument(const std::string& name);

}  // namespace trov::app
