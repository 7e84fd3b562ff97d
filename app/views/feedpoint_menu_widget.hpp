#pragma once
// Mirrors an impedance view's feedpoint menu model into a combo box ("1" ... "n") and
// the user's choice back into the model.

#include <QComboBox>

#include "views/data_view.hpp"

namespace kalvor {

// Refills the box when the model was rebuilt, then shows its selection and state.
void syncFeedpointMenu(QComboBox& box, const FeedpointMenu& menu);

}  // namespace kalvor
