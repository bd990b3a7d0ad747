/*
 * Runs the About dialog through the platform's Modal. The platform is held by reference and the
 * parent by plain pointer, so both must outlive the controller.
 */
#include "AboutController.h"

#include "uDLGAbout.h"
#include "uDesktop.h"
#include "uModal.h"

namespace penwell {

TAboutController::TAboutController(TPlatform& platform, QWidget* dialogParent, QString executable)
    : m_platform(platform), m_parent(dialogParent), m_executable(std::move(executable))
{
}

void TAboutController::actHelpAboutExecute()
{
    TfrmDLGAbout dialog(m_platform, m_executable, m_parent);
    m_platform.Modal.Exec(dialog);
}

} // namespace penwell
