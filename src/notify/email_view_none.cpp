// Built without a desktop backend: the e-mail window has nothing to show on.
#include "notify/email_view.h"

namespace tallowbrindsey::notify {

std::unique_ptr<EmailView> MakeEmailView(EmailView::Hooks) { return nullptr; }

}  // namespace tallowbrindsey::notify
