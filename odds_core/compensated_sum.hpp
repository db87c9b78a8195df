// Compensated summation, for sums of millions of small probabilities.
#pragma once

#include <cmath>

namespace odds {

// A sum of many small terms that keeps the rounding error of each addition
// (Neumaier's compensated summation): the probability of a final balance
// gathers millions of exits, and plain sums drift by more than 1e-12.
class Sum {
public:
    void add(double term) {
        const double total = total_ + term;
        error_ += std::fabs(total_) >= std::fabs(term) ? (total_ - total) + term : (term - total) + total_;
        total_ = total;
    }
    double value() const { return total_ + error_; }

private:
    double total_ = 0;
    double error_ = 0;
};

}  // namespace odds
