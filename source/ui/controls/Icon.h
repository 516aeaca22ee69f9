#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// A vector icon as a small value: the outline, how to draw it, and the part of its coordinate space that is
// fitted into a button. Copies share the optional drawable.
struct Icon
{
    enum Style
    {
        fill = 0,
        stroke = 1
    };

    juce::Path path;
    int style = fill;
    float strokeWidth = 1.0f; // for stroke; 0 or less draws 1.5 px
    juce::Rectangle<float> viewBox; // empty: fit the path's own bounds
    std::shared_ptr<juce::Drawable> drawable;

    // The area that is fitted into a button: the view box when it has an area, else the path's bounds.
    juce::Rectangle<float> fitArea() const
    {
        return (viewBox.getWidth() > 0.0f && viewBox.getHeight() > 0.0f) ? viewBox : path.getBounds();
    }

    // Maps icon coordinates into a w x h box: the fit area scaled uniformly and centred, then scaled by
    // (scaleX, scaleY) about the box centre. A fit area without width or height collapses to the centre.
    juce::AffineTransform placement (float w, float h, float scaleX, float scaleY) const
    {
        const auto b = fitArea();
        const float cx = w * 0.5f, cy = h * 0.5f;
        auto fitted = juce::AffineTransform::scale (0.0f).translated (cx, cy);
        if (b.getWidth() > 0.0f && b.getHeight() > 0.0f)
        {
            const float s = juce::jmin (w / b.getWidth(), h / b.getHeight());
            fitted = juce::AffineTransform::scale (s).translated ((w - b.getWidth() * s) * 0.5f - b.getX() * s,
                                                                  (h - b.getHeight() * s) * 0.5f - b.getY() * s);
        }
        return fitted.followedBy (juce::AffineTransform::scale (scaleX, scaleY, cx, cy));
    }
};
