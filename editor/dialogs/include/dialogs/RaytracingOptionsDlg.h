#pragma once

// "Raytracing Options": the lighting method, the attenuation model and the two switches of the
// lighting command, kept in the profile's "Raytracer" section.

#include <QDialog>
#include <platform/Profile.h>

class CRaytracingOptionsDlg : public QDialog {
public:
    static constexpr int kSimpleId = 1180;
    static constexpr int kFullId = 1181;
    static constexpr int kNoAttenuationId = 1182;
    static constexpr int kLinearId = 1183;
    static constexpr int kExponentialId = 1184;
    static constexpr int kUseAllLightsId = 1185;
    static constexpr int kDiffuseId = 1186;
    static constexpr const char* kSection = "Raytracer";

    // Reads the four stored values and fills the controls.
    explicit CRaytracingOptionsDlg(const platform::Profile& profile, QWidget* parent = nullptr);

    int m_nAttenuation = 0; // 0 none, 1 linear, 2 exponential
    int m_nMethod = 0;      // 0 simple lighting, 1 full ray tracing
    int m_bUseAllLights = 0;
    int m_bRenderDiffuse = 0;

    // OK: reads the controls back, ends the dialog and writes all four values.
    void accept() override;

private:
    void Fill();
    void ReadBack();
    const platform::Profile& m_profile;
};
