// Consent flow over IConsentSdk. Callbacks reach the component through a reference that reads as
// none after a scene reload, so an answer that arrives late is dropped.
#include "services/GDPR.h"

#include "build_settings.h"
#include "engine/core/log.h"

// Starts the chain in which each callback asks for the next step: consent update, form load, show,
// then another load. An error at any step is logged and ends the chain.
void GDPR::start() {
  ConsentRequest request;
  request.tagForUnderAgeOfConsent = false;
  request.debugGeography = DebugGeography::EEA;
  request.testDeviceIds = {settings::kTestDeviceId};
  consent_sdk().RequestConsentInfoUpdate(request, [self = eng::Ref<GDPR>(this)](ConsentError error) {
    if (GDPR* g = self.get()) g->OnConsentInfoUpdated(std::move(error));
  });
}

void GDPR::update() { dispatch_ad_callbacks(); }

void GDPR::OnConsentInfoUpdated(ConsentError error) {
  if (error) {
    eng::log("GDPR error: " + *error);
    return;
  }
  // With no form on offer the flow ends here, leaving _consentForm empty.
  if (consent_sdk().IsConsentFormAvailable()) LoadConsentForm();
}

void GDPR::LoadConsentForm() {
  consent_sdk().LoadConsentForm([self = eng::Ref<GDPR>(this)](std::shared_ptr<IConsentForm> form, ConsentError error) {
    if (GDPR* g = self.get()) g->OnLoadConsentForm(std::move(form), std::move(error));
  });
}

void GDPR::OnLoadConsentForm(std::shared_ptr<IConsentForm> consentForm, ConsentError error) {
  if (error) {
    eng::log("GDPR error: " + *error);
    return;
  }
  _consentForm = std::move(consentForm);
  // The form is kept whatever the status, but shown only while consent is Required. That stops the
  // loop: the load that follows a dismissal finds Obtained and shows nothing.
  if (_consentForm && consent_sdk().Status() == ConsentStatus::Required)
    _consentForm->Show([self = eng::Ref<GDPR>(this)](ConsentError e) {
      if (GDPR* g = self.get()) g->OnShowForm(std::move(e));
    });
}

void GDPR::OnShowForm(ConsentError error) {
  if (error) {
    eng::log("GDPR error: " + *error);
    return;
  }
  // A form is loaded anew after each dismissal, so one is in hand should consent still be
  // Required.
  LoadConsentForm();
}
