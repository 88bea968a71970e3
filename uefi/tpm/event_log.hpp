#pragma once

namespace orvex {

// Copies the TPM event log, which the firmware stops handing out when boot services end, into a
// tpm_event_log_table. Without a TPM it does nothing.
void copy_tpm_event_log();

} // namespace orvex
