/*
 * Finds shipped files by name in the resource folder, loading pictures and giving documents as
 * paths.
 */
#include "app/shell/shell_resources.h"

#include "app/core/user_paths.h"

namespace trov::app {

std::shared_ptr<const QImage> ResourcePicture(const std::string& name) {
    auto picture = std::make_shared<QImage>();
    // The result is not checked: callers get a non-null pointer and must test the image itself.
    picture->load(QString::fromStdString((ResourceFolder() / name).string()));
    return picture;
}

std::string ResourceDocument(const std::string& name) { return (ResourceFolder() / name).string(); }

}  // namespace trov::app
