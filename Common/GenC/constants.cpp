#include "Common/GenC/constants.h"

#include <cmath>
#include <cstdlib>

std::array<float, capacity::unit_constant_words> unit_constants{};
std::array<float, capacity::random_numbers> random_table{};
std::array<float, trig_table_size> sin_table{};
std::array<float, trig_table_size> cos_table{};

void fill_random_table()
{
    // Single-precision factors on purpose: the table must come out the same on every run and
    // every build, and the stars drawn right after use the same generator.
    constexpr float two_to_minus_31 = 4.656612873e-10f;
    constexpr float just_below_one = 0.9999f;
    for (float& r : random_table) {
        r = static_cast<float>(std::rand()) * two_to_minus_31 * just_below_one;
    }
}

void set_unit_constants()
{
    auto& u = unit_constants;
    u[unit::pi] = 3.14159274f;
    u[unit::two_pi] = 6.28318548f;
    u[unit::half_pi] = 1.57079637f;
    u[unit::gas_constant] = 287.0f;
    u[unit::speed_of_light] = 299792448.0f;
    u[unit::gravity] = 9.79827881f;
    u[21] = 6.25f;
    u[unit::kg_per_lb] = 0.453592509f;
    u[unit::lb_per_kg] = 2.20462203f;
    u[unit::m_per_ft] = 0.304800004f;
    u[unit::ft_per_m] = 3.28083992f;
    u[unit::w_per_hp] = 745.700012f;
    u[unit::hp_per_w] = 0.00134102185f;
    u[unit::deg_per_rad] = 57.2957764f;
    u[unit::rad_per_deg] = 0.0174532942f;
    u[unit::fps_per_knot] = 1.68780982f;
    u[unit::knot_per_fps] = 0.592483819f;
    u[unit::mps_per_knot] = 0.51444447f;
    u[unit::knot_per_mps] = 1.94384444f;
    u[unit::radps_per_rpm] = 0.104719765f;
    u[unit::rpm_per_radps] = 9.54929543f;
    u[unit::mps_per_fpm] = 0.00508000003f;
    u[unit::fpm_per_mps] = 196.850388f;
    u[unit::m_per_nm] = 1852.0f;
    u[unit::nm_per_m] = 0.000539956789f;
    u[unit::m2_per_ft2] = 0.0929030403f;
    u[unit::ft2_per_m2] = 10.7639103f;

    // Derived words are worked out in single precision from the stored ones, so that they agree
    // with them to the last bit.
    const float one = 1.0f;
    u[unit::n_per_lbf] = u[unit::kg_per_lb] * u[unit::gravity];
    u[unit::lbf_per_n] = one / u[unit::n_per_lbf];
    u[unit::nm_per_ftlbf] = u[unit::n_per_lbf] * u[unit::m_per_ft];
    u[unit::ftlbf_per_nm] = one / u[unit::nm_per_ftlbf];
    const float ft = u[unit::m_per_ft];
    u[unit::density_per_slug_ft3] = u[unit::n_per_lbf] / (ft * ft * ft * ft);
    // The two inverses below are taken from the stored words rather than from the rounded words 46
    // and 50; that is the value the tables have always held, to the last bit.
    u[unit::slug_ft3_per_density] = (ft * ft * ft * ft) / u[unit::n_per_lbf];
    u[unit::pa_per_psf] = u[unit::n_per_lbf] / u[unit::m2_per_ft2];
    u[unit::psf_per_pa] = one / u[unit::pa_per_psf];
    u[unit::kgm2_per_lbft2] = u[unit::m2_per_ft2] * u[unit::kg_per_lb];
    u[unit::lbft2_per_kgm2] = static_cast<float>(
        1.0 / (static_cast<double>(u[unit::m2_per_ft2]) * static_cast<double>(u[unit::kg_per_lb])));
    u[unit::statute_per_nautical] = 1.15077949f;
    u[unit::nautical_per_statute] = 0.868976235f;
    u[unit::inhg_per_pa] = 0.000295287435f;
    u[unit::pa_per_inhg] = 3386.53076f;
    u[unit::inhg_per_hpa] = 0.0295287445f;
    u[unit::hpa_per_inhg] = 33.8653069f;
    u[unit::kgps_per_lbph] = u[unit::kg_per_lb] / 3600.0f;
    u[unit::lbph_per_kgps] = one / u[unit::kgps_per_lbph];
}

void fill_trig_tables()
{
    const float rad_per_deg = unit_constants[unit::rad_per_deg];
    for (int d = 0; d < trig_table_size; ++d) {
        // The angle is a single-precision product, so sin(180) is about -3.3e-7, not 0.
        const float angle = static_cast<float>(d) * rad_per_deg;
        sin_table[d] = std::sin(angle);
        cos_table[d] = std::cos(angle);
    }
}

void fill_constant_tables()
{
    set_unit_constants();
    fill_trig_tables();
}
