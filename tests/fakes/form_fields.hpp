#pragma once
// Reading application/x-www-form-urlencoded text as Google's endpoints do:
// a request body, or the query of a request target.

#include <map>
#include <string>
#include <string_view>

namespace glimmet::fakes {

// name=value pairs joined by "&", form-decoded ("+" is a blank); a name
// given twice keeps its later value; undecodable pairs are skipped.
std::map<std::string, std::string> parse_form(std::string_view text);

// The form fields of the query of a path-and-query target ("/a?b=c").
std::map<std::string, std::string> query_of(std::string_view target);

// One field of form text, or "" when absent.
std::string form_value(std::string_view text, std::string_view name);

// One field of the query of a target, or "" when absent.
std::string query_value(std::string_view target, std::string_view name);

}  // namespace glimmet::fakes
