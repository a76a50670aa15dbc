// A module whose constant pin table holds the row PX_FAULT chooses: 0 is sound and must
// compile, every other row is one fault an author makes and must not compile.
#include "PXModule_base.h"
#include "PXPinTable.h"

// Builds a constexpr pin table whose rows after the first are picked by PX_FAULT, so a bad row
// shows as a compile error and not as a failed check at run time. Rows tie a DT_ type and a
// description to a member, and getPinProperties hands the table to px_describe_pin. With PX_FAULT
// undefined the sound rows are built, since #if reads an unknown name as 0.
class Module final : public PXModule_base {
public:
    using PXModule_base::PXModule_base;

    bool getPinProperties(int32_t index, PXPinProperties* properties) noexcept override {
        // Being constexpr, the table is worked out during compilation, which lets a bad row stop
        // the build. A new PX_FAULT value needs its own branch: with none, the list would end in a
        // comma and fail for that reason alone.
        static constexpr auto kPins =
            px_pin_table(px_pin<DT_FSAMPLE, &Module::m_input>({"Input", DR_IN, kPxNoFlags, "0"}),
#if PX_FAULT == 0
                         px_pin<DT_ENUM, &Module::m_curve>(
                             {"Curve", DR_IN, kPxNoFlags, "Power", "Linear=0,Power=1"}),
                         px_pin<DT_BOOL, &Module::m_bypass>(
                             {"Bypass", DR_IN, IO_PATCH_STORE | IO_PRIVATE, "on"}),
                         px_pin<DT_INT, &Module::m_steps>({"Steps", DR_IN, kPxNoFlags, "-3"}),
                         px_pin<DT_FLOAT, &Module::m_level>({"Level", DR_IN, kPxNoFlags, "-1.5e-3"})
#elif PX_FAULT == 1
                         px_pin<DT_FLOAT, &Module::m_level>({"", DR_IN, kPxNoFlags, "0"})
#elif PX_FAULT == 2
                         px_pin<DT_ENUM, &Module::m_curve>(
                             {"Curve", DR_IN, kPxNoFlags, "0", "Linear,Power"})
#elif PX_FAULT == 3
                         px_pin<DT_ENUM, &Module::m_curve>(
                             {"Curve", DR_IN, kPxNoFlags, "Cubic", "Linear=0,Power=1"})
#elif PX_FAULT == 4
                         px_pin<DT_FLOAT, &Module::m_level>({"Level", DR_IN, 0x20, "0"})
#elif PX_FAULT == 5
                         px_pin<DT_FLOAT, &Module::m_level>({"Level", DR_IN, kPxNoFlags, "half"})
#elif PX_FAULT == 6
                         px_pin<DT_BOOL, &Module::m_bypass>({"Bypass", DR_IN, kPxNoFlags, "yes"})
#elif PX_FAULT == 7
                         px_pin<DT_INT, &Module::m_steps>({"Steps", DR_IN, kPxNoFlags, "2.5"})
#elif PX_FAULT == 8
                         px_pin<DT_TEXT>({"", DR_IN, IO_UI_COMMUNICATION})
#endif
            );
        return px_describe_pin(kPins, *this, index, properties);
    }

private:
    // The C++ types go with the rows' DT_ types: int16_t for DT_ENUM, int32_t for DT_INT.
    float* m_input = nullptr;
    int16_t m_curve = 0;
    bool m_bypass = false;
    int32_t m_steps = 0;
    float m_level = 0.0f;
};
