// GoogleTest names for the rows of a table, made from each row's own name.
// A row type also needs a PrintTo beside it that prints the name, or the
// log shows the row as its raw bytes (pointers included).
#pragma once

#include <cctype>
#include <string>

#include <gtest/gtest.h>

template <typename Row>
std::string case_name(const testing::TestParamInfo<Row> &info)
{
    std::string name = info.param.name;
    for (char &ch : name)
        if (!std::isalnum((unsigned char)ch))
            ch = '_';
    return name;
}
