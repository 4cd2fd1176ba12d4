// The start-up privacy consent: asks the consent-form SDK whether consent is needed (with the
// European Economic Area as the debug geography and the build's test device id), loads its form
// and shows it while consent is required, and loads a fresh form after each dismissal. Nothing
// else waits for it.
#pragma once
#include <memory>

#include "engine/core/object.h"
#include "services/AdSdks.h"

class GDPR : public eng::Component {
 public:
  std::shared_ptr<IConsentForm> _consentForm;  // the form last loaded, none until one is

  void start() override;
  // Runs the SDK callbacks that are due (also when no advertising facade is live).
  void update() override;

  void OnConsentInfoUpdated(ConsentError error);
  void LoadConsentForm();
  void OnLoadConsentForm(std::shared_ptr<IConsentForm> consentForm, ConsentError error);
  void OnShowForm(ConsentError error);
};
