#pragma once

#include <string>
#include <string_view>

namespace vesk::data_access {

// `text` (a connection text, a URI, or a message that quotes one) with every password in it
// replaced by "****": the value of each Password, Pwd or Jet OLEDB:Database Password key,
// quoted or not, and the password of a URI ("postgresql://clerk:****@host/pay",
// "?password=****"). Everything else is kept as it is.
std::string MaskPasswords(std::string_view text);

// The password of the URI `uri` as written there (between ':' and '@' of its user part, still
// percent-encoded); empty when it has none.
std::string UriPassword(std::string_view uri);

// `text` with every occurrence of `secret` replaced by "****"; unchanged for an empty secret.
std::string WithoutSecret(std::string text, std::string_view secret);

}  // namespace vesk::data_access
